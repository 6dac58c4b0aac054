#include "game/frame/Services.h"

#include <climits>

#include "engine/core/Scene.h"
#include "engine/math/Random.h"
#include "engine/save/Prefs.h"

namespace Dravent {

int SaturatingAdd(int a, int b) {
  int sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT_MAX : INT_MIN;
}

void Services::AddPoints(int amount) { points = SaturatingAdd(points, amount); }

void Services::LoadScene() { engine::SceneManager::LoadScene(sceneNumber); }

int Services::LevelSceneCount() {
  const int n = engine::SceneManager::sceneCountInBuildSettings();
  return courseScene > 0 && courseScene < n ? courseScene : n;
}

int Services::PickScene() {
  // 1 .. n - 1; the scene just played may come again.
  return engine::Random::Range(1, LevelSceneCount());
}

void Services::SaveScene() {
  const int n = LevelSceneCount();
  // While levels follow the build the level number equals the scene number. A stored scene
  // ahead of its level (an older build, a hand-edited save) would step past the last scene;
  // it takes the random pick instead of naming a scene that does not exist. The comparisons
  // take no sums, and the level stops at the largest int: a saved level can be any int.
  if (levelNumber < n - 1 && sceneNumber < n - 1) {
    sceneNumber = sceneNumber + 1;
    levelNumber = sceneNumber;
  } else {
    sceneNumber = PickScene();
    levelNumber = SaturatingAdd(levelNumber, 1);
  }
  // One write for the three keys, so a crash can never leave a new scene with an old level.
  engine::Prefs::SetInts({{"Scene", sceneNumber}, {"Level", levelNumber}, {"Points", points}});
}

}  // namespace Dravent
