#include "app/Startup.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "engine/assets/BuildList.h"
#include "engine/core/Scene.h"
#include "engine/math/Random.h"
#include "engine/save/DataDir.h"
#include "engine/save/Prefs.h"
#include "game/frame/GameState.h"
#include "game/frame/RunningGame.h"
#include "game/frame/Services.h"
#include "game/screens/PlayerSettings.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace deflect {
namespace fs = std::filesystem;

namespace {
bool HasBuildList(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "build.json", ec);
}

// The build index that --scene names: K from 1, or a scene file inside the assets folder, of the
// build list or appended to it. On a bad value prints why and returns nothing.
std::optional<int> ResolveScene(const std::string& text, SceneSource& source, std::ostream& err) {
  const int count = source.count();
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
    const int k = text.size() < 9 ? std::stoi(text) : -1;
    if (k >= 1 && k < count) return k;
    err << "deflect: --scene " << text << ": the build has level scenes 1 to " << count - 1
        << " (scene 0 is the loader)\n";
    return std::nullopt;
  }
  std::error_code ec;
  fs::path file = text;
  if (!fs::is_regular_file(file, ec)) file = fs::path(source.assetsDir()) / text;
  if (!fs::is_regular_file(file, ec)) {
    err << "deflect: --scene: there is no scene file '" << text << "' (looked here and in " << source.assetsDir()
        << ")\n";
    return std::nullopt;
  }
  const fs::path assets = fs::weakly_canonical(source.assetsDir(), ec);
  const fs::path rel = fs::weakly_canonical(file, ec).lexically_relative(assets);
  if (ec || rel.empty() || *rel.begin() == "..") {
    err << "deflect: --scene: " << text << " is outside the assets folder " << source.assetsDir()
        << ", which its template and asset names are relative to; name that folder with --assets\n";
    return std::nullopt;
  }
  const int k = source.IndexOf(rel.generic_string());
  return k >= 0 ? k : source.Append(rel.generic_string());
}

constexpr const char* kScratchPrefix = "deflect-scene-";

// Removes the scratch folders of --scene runs that were killed before they could remove their
// own: folders of this user, named for a process that has ended.
void RemoveEndedScratchDirs(const fs::path& base) {
  const std::string prefix = kScratchPrefix;
  std::error_code ec;
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const size_t dash = name.find('-', prefix.size());
    const std::string digits = name.substr(prefix.size(), dash == std::string::npos ? dash : dash - prefix.size());
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;  // it runs, or may
    struct stat st {};
    // A link or another user's folder under such a name is not ours to remove.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    std::error_code gone;
    fs::remove_all(it->path(), gone);
  }
}

// A fresh folder for a run's preferences and analytics, so that --scene leaves the stored ones as
// they were. Empty when none could be made.
std::string MakeScratchDataDir() {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) return "";
  RemoveEndedScratchDirs(base);
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path dir = base / (kScratchPrefix + std::to_string(::getpid()) + "-" + std::to_string(attempt));
    if (fs::create_directory(dir, ec)) return dir.string();
  }
  return "";
}
}  // namespace

uint64_t SceneSeed(uint64_t runSeed, int buildIndex) {
  // splitmix64 of the pair: seeds that differ in one bit, or scenes next to each other, give
  // unrelated streams.
  uint64_t z = runSeed + 0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(buildIndex) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::unique_ptr<Dravent::Autoplay> MakeBot(const AppOptions& options, uint64_t seed, int width, int height) {
  const Dravent::Person* profile = Dravent::FindProfile(options.bot);
  return std::make_unique<Dravent::Autoplay>(width, height, profile ? *profile : Dravent::Profiles().front(), seed);
}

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
  // A run starts from a program just started, whatever ran in this process before it.
  Dravent::RunningGame::Reset(options.width, options.height);
  // A recorded run repeats only with the seed it was recorded with; --seed still overrides it.
  startup.seed = options.seedGiven || !startup.script ? options.seed : startup.script->seed().value_or(options.seed);
  engine::Random::Seed(startup.seed);
  engine::SetDataFolderName("deflect");
  if (!options.dataDir.empty()) engine::Prefs::SetDataDir(options.dataDir);
  // Held for the whole run: a second copy on the same folder warns and plays on without saving.
  // A scene opened by --scene keeps to a scratch folder of its own (below), so the stored
  // progress is not even locked.
  const bool writes = options.scene ? true : engine::Prefs::Open();
  // Over whatever is stored, and stored nowhere: the flag is for this run alone.
  if (options.colourSymbols) Dravent::PlayerSettings::ShowSymbolsThisRun();
  if (options.autoplay) startup.bot = MakeBot(options, startup.seed, options.width, options.height);
  if (options.dt) startup.frameTime = static_cast<float>(*options.dt);
  startup.recording = !options.record.empty();
  std::string assets = FindAssetsDir(options);
  if (assets.empty()) {
    if (!options.assetsDir.empty()) {
      err << "deflect: --assets: there is no build.json in " << options.assetsDir << "\n";
      return kExitUsage;
    }
    if (options.scene) {
      err << "deflect: --scene: no build.json found, so there are no scenes to open; name the folder with --assets\n";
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
  // The build list read again by the app's own source, which keeps what each load read and failed on.
  if (!startup.source.Open(startup.buildFile, &error)) {
    err << "deflect: " << error << "\n";
    return kExitFailure;
  }
  if (options.levels) {
    // The first level to play is stored as progress, as if the levels before it had been won
    // (kept for this run alone when another copy holds the folder). Past the build's last
    // scene, levels are played on scenes picked at random, and so is this one.
    const int level = options.levels->first;
    const int scene = level < startup.source.count() ? level : Dravent::Services::PickScene();
    if (!engine::Prefs::SetInts({{"Scene", scene}, {"Level", level}, {"Points", 0}}) && writes) {
      err << "deflect: --levels: cannot store level " << level << " in " << engine::Prefs::FilePath().string() << "\n";
      return kExitFailure;
    }
  }
  int first = 0;
  const int listed = startup.source.count();  // the build list's own scenes; --scene may add one
  if (options.scene) {
    std::optional<int> k = ResolveScene(*options.scene, startup.source, err);
    if (!k) return kExitUsage;
    first = *k;
    // The loader is skipped: the scene is the level, and the stored progress is not consulted.
    Dravent::Services::sceneNumber = first;
    Dravent::Services::levelNumber = first;
    startup.scratchDataDir = MakeScratchDataDir();
    if (startup.scratchDataDir.empty()) {
      err << "deflect: --scene: cannot make a scratch data folder, so the stored progress could not be kept apart\n";
      return kExitFailure;
    }
    engine::Prefs::SetDataDir(startup.scratchDataDir);
    engine::Prefs::Open();
  }
  // Every scene starts its random source afresh, so that however a level is entered it plays alike.
  startup.source.beforeBuild = [&startup](int buildIndex) { engine::Random::Seed(SceneSeed(startup.seed, buildIndex)); };
  startup.source.Install(err);
  if (!engine::SceneManager::LoadSceneNow(first)) {
    // A level being written is shown with its mistakes in the window until it is mended.
    if (options.watch && !options.headless && first != 0) {
      engine::SceneManager::SetActiveScene(std::make_unique<engine::Scene>("Waiting"));
      return std::nullopt;
    }
    // A file that --scene added is in no build list: the message names the file alone.
    if (first >= listed)
      err << "deflect: --scene: " << startup.source.file(first) << " did not load (its mistakes are above)\n";
    else
      err << "deflect: scene " << first << " (" << startup.source.file(first) << ") of " << startup.buildFile
          << " did not load\n";
    return kExitFailure;
  }
  return std::nullopt;
}

}  // namespace deflect
