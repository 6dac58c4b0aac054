#include "game/frame/Loader.h"

#include <string>

#include "engine/core/Scene.h"
#include "engine/save/Log.h"
#include "engine/save/Prefs.h"
#include "game/frame/Services.h"

namespace Dravent {

void Loader::Load() {
  Services::sceneNumber = engine::Prefs::GetInt("Scene", 1);
  Services::levelNumber = engine::Prefs::GetInt("Level", 1);

  // A stored scene that this build does not have (a save from a larger build, a damaged file)
  // would load nothing. Play the first level scene instead, keeping the stored values on disk
  // until the next win overwrites them.
  const int n = Services::LevelSceneCount();
  if (Services::sceneNumber < 1 || Services::sceneNumber >= n) {
    engine::Log::Warning("saved preference \"Scene\" = " + std::to_string(Services::sceneNumber) +
                         " is not a level scene of this build (1 to " + std::to_string(n - 1) +
                         "); loading scene 1");
    Services::sceneNumber = 1;
  }
  if (Services::levelNumber < 1) {
    engine::Log::Warning("saved preference \"Level\" = " + std::to_string(Services::levelNumber) +
                         " is below 1; showing level 1");
    Services::levelNumber = 1;
  }
  Services::LoadScene();
}

}  // namespace Dravent
