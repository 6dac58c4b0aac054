#pragma once
// What the targets that play a whole scene share: the game's own build list, and a headless run
// of a loaded scene that starts as a command-line run does and prints nothing.
#include <memory>
#include <ostream>
#include <string>

#include "app/Startup.h"
#include "engine/assets/BuildList.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

// The start of a target that plays scenes: quiet logs, the game's types, the assets mirror and a
// scratch data folder.
inline void StartScenePlay() {
  QuietLog();
  deflect::RegisterTypes();
  AssetsMirror();
  UseScratchDataDir();
}

// A scene may ask for another by build index; each run's shutdown forgets the list.
inline void InstallGameBuildList() {
  std::string error;
  if (!engine::InstallBuildList(std::string(DEFLECT_ASSETS_DIR) + "/build.json", &error)) Fail(error);
}

// Plays `scene` for `frames` frames through the headless runner, from seed 1 and fresh input.
inline void PlayHeadless(std::unique_ptr<engine::Scene> scene, long frames, deflect::Startup& startup) {
  deflect::AppOptions options;
  options.headless = true;
  options.frames = frames;
  engine::Random::Seed(1);
  engine::Input::Reset();
  engine::Input::SetScreenSize(options.width, options.height);
  engine::SceneManager::SetActiveScene(std::move(scene));
  NullBuffer sink;
  std::ostream quiet(&sink);
  deflect::RunHeadless(options, startup, quiet, quiet);
}

}  // namespace fuzz
