#include "game/frame/Services.h"

#include "engine/core/Scene.h"
#include "engine/math/Random.h"
#include "engine/save/Prefs.h"

namespace Dravent {

void Services::LoadScene() { engine::SceneManager::LoadScene(sceneNumber); }

void Services::SaveScene() {
  const int n = engine::SceneManager::sceneCountInBuildSettings();
  // While levels follow the build the level number equals the scene number. A stored scene
  // ahead of its level (an older build, a hand-edited save) would step past the last scene;
  // it takes the random pick instead of naming a scene that does not exist.
  if (levelNumber + 1 < n && sceneNumber + 1 < n) {
    sceneNumber = sceneNumber + 1;
    levelNumber = sceneNumber;
  } else {
    sceneNumber = engine::Random::Range(1, n);  // 1 .. n - 1; the scene just played may come again
    levelNumber = levelNumber + 1;
  }
  // One write for the three keys, so a crash can never leave a new scene with an old level.
  engine::Prefs::SetInts({{"Scene", sceneNumber}, {"Level", levelNumber}, {"Points", points}});
}

}  // namespace Dravent
