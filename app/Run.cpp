#include "app/Run.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "app/Course.h"
#include "app/Difficulty.h"
#include "app/Recording.h"
#include "app/Startup.h"
#include "engine/assets/BuildList.h"
#include "engine/core/SceneManager.h"

namespace deflect {
namespace fs = std::filesystem;

int Run(const AppOptions& options, std::ostream& out, std::ostream& err) {
  // Before anything of the game is loaded: the table's workers are forked from this process.
  if (options.difficulty) return RunDifficulty(options, out, err);
  // The same, for the proof of a generated course; it then plays the course through Run again.
  if (options.course) return RunCourse(options, out, err);
  if (options.checkScenes) {
    std::string target = *options.checkScenes;
    if (target.empty()) target = FindAssetsDir(options);
    if (target.empty()) {
      err << "deflect: --check-scenes: no assets folder found; name the folder to check\n";
      return kExitUsage;
    }
    RegisterTypes();
    return engine::CheckScenes(target, out);
  }
  return PlayRun(options, out, err);
}

int PlayRun(const AppOptions& options, std::ostream& out, std::ostream& err) {
  Startup startup;
  int code = kExitOk;
  if (auto stop = Start(options, startup, out, err)) {
    code = *stop;
  } else {
    code = options.headless ? RunHeadless(options, startup, out, err) : RunWindowed(options, startup, out, err);
    if (!SaveRecording(options, startup, err) && code == kExitOk) code = kExitFailure;
  }
  engine::SceneManager::Shutdown();
  if (!startup.scratchDataDir.empty()) {
    std::error_code ec;
    fs::remove_all(startup.scratchDataDir, ec);
  }
  return code;
}

}  // namespace deflect
