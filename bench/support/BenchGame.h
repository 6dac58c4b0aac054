#pragma once
// What the benchmarks of the real game share: the game's types and build list installed from the
// assets folder, and a data folder of the program's own for progress, removed at exit.
#include <string>

#include "engine/assets/BuildList.h"
#include "game/frame/GameState.h"
#include "tests/support/GameTestEnv.h"

namespace deflect_bench {

// Progress and analytics go to a folder of the program's own while this lives.
class TempData : public Dravent::testing::TempDataDir {
 public:
  TempData() : TempDataDir("deflect-bench-") {}
};

// Registers the types once and installs the build list (SceneManager::Shutdown forgets the list,
// so each case installs it again). False, with the reason in *error, when the list does not load.
inline bool Install(std::string* error) {
  static const bool registered = (Dravent::InstallGame(), true);
  (void)registered;
  return engine::InstallBuildList(std::string(DEFLECT_BENCH_ASSETS) + "/build.json", error);
}

}  // namespace deflect_bench
