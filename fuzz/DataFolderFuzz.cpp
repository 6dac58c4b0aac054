// A player's data folder, several files in one input (fuzz/Archive.h): the preferences first,
// then whatever else the input names (settings, analytics, temporary files that a killed save
// left, folders, fifos and links in their places, a data folder that is a link loop or has an
// over-long name). It is opened as a launch opens it, read, and written as a won level, a
// changed switch and two level events write it, then opened again. Whatever the folder holds:
// - nothing crashes, hangs or trips a sanitizer;
// - the holder of the folder removes every temporary file a killed writer left;
// - a folder, fifo or link stays what it was: a write never replaces it with a plain file;
// - a write that reports success reads back at the next launch, within the readers' ceilings;
// - the analytics file holds whole lines, the last two of them this run's events.
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"
#include "engine/save/Prefs.h"
#include "engine/save/PrefsFile.h"
#include "engine/save/Settings.h"
#include "fuzz/Archive.h"
#include "fuzz/FuzzSupport.h"
#include "game/frame/AnalyticsSdk.h"

namespace {

namespace fs = std::filesystem;

// Whether name is file's temporary: file.tmp-<digits>.
bool IsTemporaryOf(const std::string& name, const std::string& file) {
  const std::string prefix = file + ".tmp-";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// The regular temporary files of the preferences and the settings in dir.
std::set<std::string> Temporaries(const fs::path& dir) {
  std::set<std::string> found;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    if ((IsTemporaryOf(name, "prefs.json") || IsTemporaryOf(name, "settings.json")) &&
        it->symlink_status(kind).type() == fs::file_type::regular)
      found.insert(name);
  }
  return found;
}

fs::file_type KindAt(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The last input's folder is let go before it is emptied.
  engine::Prefs::SetDataDir(fuzz::ScratchDir() / "unused");
  engine::Settings::Reload();
  const fs::path root = fuzz::ScratchDir() / "df";
  fuzz::ClearFolder(root);
  const std::vector<fuzz::ArchiveEntry> entries = fuzz::ParseArchive(data, size, "data/prefs.json");
  std::string named = fuzz::UnpackArchive(entries, root);
  const fs::path dir = root / (named.empty() ? std::string("data") : named);

  // What is not a regular file stays what it is. Only the two files themselves, when unreadable,
  // are set aside under their ".bad" names (the documented keeping of a broken file).
  std::set<fs::path> setAside;
  for (const char* name : {"prefs.json", "settings.json", "prefs.json.bad", "settings.json.bad"})
    setAside.insert((dir / name).lexically_normal());
  std::vector<std::pair<fs::path, fs::file_type>> kept;
  bool lockNamed = false;
  // A folder set aside takes what is in it along.
  auto movesAside = [&](const fs::path& p) {
    for (fs::path up = p.lexically_normal(); !up.empty() && up != up.parent_path(); up = up.parent_path())
      if (setAside.count(up)) return true;
    return false;
  };
  for (const fuzz::ArchiveEntry& e : entries) {
    if ((e.kind == fuzz::ArchiveEntry::Kind::Folder || e.kind == fuzz::ArchiveEntry::Kind::Fifo ||
         e.kind == fuzz::ArchiveEntry::Kind::Link) &&
        !movesAside(root / e.name))
      kept.emplace_back(root / e.name, KindAt(root / e.name));
    if (root / e.name == dir / "prefs.lock") lockNamed = true;
  }
  // A plain folder whose lock file is ours to make: the launch holds it and sweeps it.
  const bool sweeps = KindAt(dir) == fs::file_type::directory && !lockNamed;

  engine::Prefs::SetDataDir(dir);
  engine::Settings::Reload();
  const bool writer = engine::Prefs::Open();
  (void)engine::Prefs::GetInt("Scene", 1);
  (void)engine::Prefs::GetInt("Level", 1);
  (void)engine::Settings::GetBool("music", true);
  if (sweeps && !Temporaries(dir).empty())
    fuzz::Fail("the holder of the folder left the temporary file " + *Temporaries(dir).begin());

  const bool savedPrefs = engine::Prefs::SetInts({{"Scene", 3}, {"Level", 4}, {"Points", 5}});
  const bool savedSettings = engine::Settings::SetBool("music", false);
  Dravent::JsonlAnalyticsSink sink;
  sink.GameStarted("4");
  sink.GameFinished(true, 0, "4", {});
  if (!Temporaries(dir).empty() && sweeps) fuzz::Fail("a write left " + *Temporaries(dir).begin());

  for (const auto& [path, kind] : kept)
    if (KindAt(path) != kind) fuzz::Fail(path.string() + " was replaced by a write");

  if (savedPrefs) {
    engine::PrefsContents contents;
    std::string problem;
    if (engine::ReadPrefsFile(engine::Prefs::FilePath(), contents, problem) != engine::PrefsRead::Read)
      fuzz::Fail("saved preferences do not read back: " + problem);
    if (contents.ints["Scene"] != 3 || contents.ints["Level"] != 4 || contents.ints["Points"] != 5)
      fuzz::Fail("saved preferences read back other values");
  }
  if (savedSettings) {
    nlohmann::json j;
    std::string problem;
    if (engine::ReadJsonFile(engine::Settings::FilePath().string(), j, problem, engine::kSettingsMaxBytes,
                             engine::kSettingsMaxDepth) != engine::JsonFileStatus::Ok ||
        !j.is_object() || j.value("music", true) != false)
      fuzz::Fail("saved settings do not read back: " + problem);
  }

  const fs::path analytics = sink.path();
  std::error_code ec;
  if (writer && !engine::Prefs::ReadOnly() && fs::is_regular_file(analytics, ec)) {
    std::ifstream in(analytics, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    if (!all.empty() && all.back() != '\n') fuzz::Fail("the analytics file ends inside a line");
    std::vector<std::string> lines;
    std::istringstream s(all);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    if (lines.size() < 2) fuzz::Fail("the analytics file lacks this run's two events");
    const auto started = nlohmann::json::parse(lines[lines.size() - 2], nullptr, false);
    const auto finished = nlohmann::json::parse(lines.back(), nullptr, false);
    if (!started.is_object() || started.value("event", "") != "game_started" || !finished.is_object() ||
        finished.value("event", "") != "game_finished")
      fuzz::Fail("this run's events are not the analytics file's last two whole lines");
  }

  // The next launch.
  engine::Prefs::Reload();
  engine::Settings::Reload();
  if (savedPrefs && (engine::Prefs::GetInt("Scene", -1) != 3 || engine::Prefs::GetInt("Points", -1) != 5))
    fuzz::Fail("saved progress was not there at the next launch");
  if (savedSettings && engine::Settings::GetBool("music", true))
    fuzz::Fail("a saved switch was not there at the next launch");
  return 0;
}
