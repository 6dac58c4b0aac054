#include "app/Startup.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "engine/assets/BuildList.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/save/Prefs.h"
#include "game/frame/GameState.h"

namespace deflect {
namespace fs = std::filesystem;

namespace {
bool HasBuildList(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "build.json", ec);
}
}  // namespace

std::string FindAssetsDir(const AppOptions& options) {
  if (!options.assetsDir.empty()) return HasBuildList(options.assetsDir) ? options.assetsDir : "";
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(options.programPath, ec);
  if (!exe.empty()) {
    fs::path dir = exe.parent_path();
    // An installed game keeps its data beside it or in share/deflect.
    for (const fs::path& candidate : {dir / "assets", dir.parent_path() / "share" / "deflect" / "assets"})
      if (HasBuildList(candidate)) return candidate.string();
  }
#ifdef DEFLECT_SOURCE_ASSETS_DIR
  if (HasBuildList(DEFLECT_SOURCE_ASSETS_DIR)) return DEFLECT_SOURCE_ASSETS_DIR;
#endif
  return "";
}

void RegisterTypes() {
  // Core types register themselves with the scene loader; the game registers
  // the engine layers it uses and its own types.
  Dravent::InstallGame();
}

std::optional<int> Start(const AppOptions& options, Startup& startup, std::ostream& out, std::ostream& err) {
  engine::Random::Seed(options.seed);
  if (!options.dataDir.empty()) engine::Prefs::SetDataDir(options.dataDir);
  engine::Input::Reset();
  engine::Input::SetScreenSize(options.width, options.height);
  if (!options.inputScript.empty()) {
    std::string error;
    startup.script = engine::InputScript::Load(options.inputScript, &error);
    if (!startup.script) {
      err << "deflect: --input: " << error << "\n";
      return kExitUsage;
    }
  }
  std::string assets = FindAssetsDir(options);
  if (assets.empty()) {
    if (!options.assetsDir.empty()) {
      err << "deflect: --assets: there is no build.json in " << options.assetsDir << "\n";
      return kExitUsage;
    }
    out << "deflect: no build.json found; running the frame loop without a scene\n";
    return std::nullopt;
  }
  RegisterTypes();
  startup.buildFile = (fs::path(assets) / "build.json").string();
  std::string error;
  if (!engine::InstallBuildList(startup.buildFile, &error)) {
    err << "deflect: " << error << "\n";
    return kExitFailure;
  }
  if (!engine::SceneManager::LoadSceneNow(0)) {
    err << "deflect: scene 0 of " << startup.buildFile << " did not load\n";
    return kExitFailure;
  }
  return std::nullopt;
}

void FeedInput(const Startup& startup, long frame) {
  engine::Input::BeginFrame();
  if (startup.script) startup.script->Apply(frame);
}

int Run(const AppOptions& options, std::ostream& out, std::ostream& err) {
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
  Startup startup;
  if (auto code = Start(options, startup, out, err)) return *code;
  int code = options.headless ? RunHeadless(options, startup, out, err) : RunWindowed(options, startup, out, err);
  engine::SceneManager::Shutdown();
  return code;
}

}  // namespace deflect
