#include "app/Startup.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <system_error>

#include "engine/assets/BuildList.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/save/Prefs.h"
#include "game/bot/Sight.h"
#include "game/frame/GameState.h"

#include <nlohmann/json.hpp>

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
  if (!options.inputScript.empty()) {
    std::string error;
    startup.script = engine::InputScript::Load(options.inputScript, &error);
    if (!startup.script) {
      err << "deflect: --input: " << error << "\n";
      return kExitUsage;
    }
  }
  // A recorded run repeats only with the seed it was recorded with; --seed still overrides it.
  startup.seed = options.seedGiven || !startup.script ? options.seed : startup.script->seed().value_or(options.seed);
  engine::Random::Seed(startup.seed);
  if (!options.dataDir.empty()) engine::Prefs::SetDataDir(options.dataDir);
  // Held for the whole run: a second copy on the same folder warns and plays on without saving.
  const bool writes = engine::Prefs::Open();
  if (options.levels) {
    // The first level to play is stored as progress, as if the levels before it had been won
    // (kept for this run alone when another copy holds the folder).
    const int first = options.levels->first;
    if (!engine::Prefs::SetInts({{"Scene", first}, {"Level", first}, {"Points", 0}}) && writes) {
      err << "deflect: --levels: cannot store level " << first << " in " << engine::Prefs::FilePath().string() << "\n";
      return kExitFailure;
    }
  }
  engine::Input::Reset();
  engine::Input::SetScreenSize(options.width, options.height);
  if (options.autoplay) startup.bot = std::make_unique<Dravent::Autoplay>(options.width, options.height);
  startup.recording = !options.record.empty();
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

void Feed(Startup& startup, const engine::InputScript::Event& e) {
  using Type = engine::InputScript::Type;
  switch (e.type) {
    case Type::Down: engine::Input::OnPointerDown(e.x, e.y); break;
    case Type::Move: engine::Input::OnPointerMove(e.x, e.y); break;
    case Type::Up: engine::Input::OnPointerUp(e.x, e.y); break;
  }
  if (startup.recording) startup.recorded.push_back(e);
}

void FeedInput(Startup& startup, long frame, double dt) {
  engine::Input::BeginFrame();
  if (startup.script) {
    if (startup.recording) {
      for (const auto& e : startup.script->events())
        if (e.frame == frame) Feed(startup, e);
    } else {
      startup.script->Apply(frame);
    }
  }
  if (startup.bot)
    for (const auto& e : startup.bot->Act(frame, engine::Time::time, dt)) Feed(startup, e);
}

void ShowBot(Startup& startup, long frame) {
  if (!startup.bot) return;
  if (engine::Scene* scene = engine::SceneManager::GetActiveScene())
    startup.bot->See(Dravent::Look(*scene, frame, engine::Time::time, engine::Input::screenWidth(), engine::Input::screenHeight()));
}

bool SaveRecording(const AppOptions& options, const Startup& startup, std::ostream& err) {
  if (options.record.empty()) return true;
  // One event a line, as the hand-made runs are written, so that a run reads and diffs well.
  std::string text = "{\"seed\": " + std::to_string(startup.seed) + ", \"events\": [";
  for (size_t i = 0; i < startup.recorded.size(); ++i) {
    const auto& e = startup.recorded[i];
    const char* type = e.type == engine::InputScript::Type::Down ? "down"
                       : e.type == engine::InputScript::Type::Up ? "up"
                                                                  : "move";
    nlohmann::json one = {{"frame", e.frame}, {"type", type}, {"x", e.x}, {"y", e.y}};
    text += (i ? ",\n" : "\n") + one.dump();
  }
  text += "\n]}\n";
  // Written beside the target and renamed over it, so a reader never finds half a run.
  const fs::path target(options.record);
  const fs::path temp = target.string() + ".part";
  {
    std::ofstream o(temp, std::ios::trunc);
    o << text;
    o.close();
    if (!o) {
      std::error_code ec;
      fs::remove(temp, ec);
      err << "deflect: --record: cannot write " << options.record << "\n";
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    err << "deflect: --record: cannot write " << options.record << "\n";
    return false;
  }
  return true;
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
  if (!SaveRecording(options, startup, err) && code == kExitOk) code = kExitFailure;
  engine::SceneManager::Shutdown();
  return code;
}

}  // namespace deflect
