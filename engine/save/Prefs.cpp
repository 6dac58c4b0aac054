#include "engine/save/Prefs.h"

#include <set>
#include <system_error>

#include "engine/save/DataDir.h"
#include "engine/save/FolderLock.h"
#include "engine/save/Log.h"
#include "engine/save/PrefsFile.h"
#include "engine/save/Settings.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

enum class Access {
  Unclaimed,  // the folder did not exist when read; claimed at the first write
  Writer,     // this run writes (holding the lock, or unable to try it)
  ReadOnly,   // another running copy holds the folder
};

struct Store {
  bool loaded = false;
  // The file on disk could not be used; keep it aside before it is replaced.
  bool corrupt = false;
  // A file was there when the values were read.
  bool sawFile = false;
  Access access = Access::Unclaimed;
  FolderLock lock;
  PrefsContents contents;
  std::set<std::string> warned;  // kept keys already reported by GetInt
};

Store& State() {
  static Store s;
  return s;
}

void Claim(Store& s) {
  std::string error;
  switch (s.lock.Lock(DataDir(), &error)) {
    case FolderLock::Result::Held:
      s.access = Access::Writer;
      // No other writer can be midway through a save now: what is left was a killed one's.
      RemoveLeftoverTemporaries(Prefs::FilePath());
      RemoveLeftoverTemporaries(Settings::FilePath());
      break;
    case FolderLock::Result::Busy:
      s.access = Access::ReadOnly;
      Log::Warning("another running copy of the game is using the data folder " + DataDir().string() +
                   "; this one will not save progress");
      break;
    case FolderLock::Result::Failed:
      // The write fails as well, and says why.
      s.access = Access::Writer;
      break;
    case FolderLock::Result::Unsupported:
      // Nothing can tell whether another copy runs; saving as before beats never saving.
      s.access = Access::Writer;
      Log::Warning("cannot tell whether another copy of the game uses the data folder: " + error);
      break;
  }
}

Store& Loaded() {
  Store& s = State();
  if (s.loaded) return s;
  s.loaded = true;
  s.corrupt = false;
  s.contents = {};
  std::error_code ec;
  // Claim before reading, so that what is read is the last that was written.
  // A folder that is not there yet is left uncreated until something is saved.
  if (s.access == Access::Unclaimed && fs::is_directory(DataDir(), ec)) Claim(s);
  fs::path path = Prefs::FilePath();
  std::string problem;
  PrefsRead read = ReadPrefsFile(path, s.contents, problem);
  s.sawFile = read != PrefsRead::Missing;
  if (read != PrefsRead::Broken) return s;
  // All or nothing: keys are written together, and half a set (a scene without
  // its level) would be worse than starting over.
  s.corrupt = true;
  s.contents = {};
  Log::Warning("preferences file " + path.string() + " " + problem + "; using the defaults. It will be kept as " +
               path.filename().string() + ".bad when the preferences are next saved.");
  return s;
}

// Claims the folder at the first write of this run when it was not there to claim at the read.
void ClaimAtFirstWrite(Store& s) {
  if (s.access != Access::Unclaimed) return;
  Claim(s);
  const fs::path path = Prefs::FilePath();
  std::error_code ec;
  if (s.access == Access::Writer && !s.sawFile && fs::exists(path, ec)) {
    // Another copy saved here after this one found nothing and has ended since:
    // what this run holds is older than the file.
    s.access = Access::ReadOnly;
    Log::Warning("preferences file " + path.string() + " was saved by another copy of the game after this one" +
                 " started; this one will not save progress");
  }
}

// The file's text. Keys of another version are written back as they came, unless they would make
// the file larger than a launch reads: then the compact form, and then without them, so that a
// save never makes a file that the next launch must throw away with the progress in it.
std::string FileText(const Store& s, const fs::path& path) {
  std::string text = FormatPrefs(s.contents);
  if (text.size() <= kPrefsMaxBytes) return text;
  text = FormatPrefs(s.contents, /*compact=*/true);
  if (text.size() <= kPrefsMaxBytes || s.contents.kept.empty()) return text;
  PrefsContents ours = s.contents;
  ours.kept.clear();
  Log::Warning("preferences file " + path.string() + ": the values of other versions would make it larger than " +
               std::to_string(kPrefsMaxBytes) + " bytes; they are dropped, the whole numbers are kept");
  return FormatPrefs(ours, /*compact=*/true);
}

bool WriteStore(Store& s) {
  fs::path path = Prefs::FilePath();
  ClaimAtFirstWrite(s);
  if (s.access == Access::ReadOnly) return false;
  if (s.corrupt) {
    fs::path bad = path;
    bad += ".bad";
    std::error_code ec;
    fs::rename(path, bad, ec);
    std::error_code there;
    if (ec && fs::exists(path, there))
      Log::Warning("cannot keep the broken preferences file as " + bad.string() + " (" + ec.message() +
                   "); it is replaced");
    s.corrupt = false;
  }
  const std::string text = FileText(s, path);
  std::string error;
  if (text.size() > kPrefsMaxBytes) {
    Log::Warning("preferences not saved: " + path.string() + " would be larger than " +
                 std::to_string(kPrefsMaxBytes) + " bytes");
    return false;
  }
  if (!WriteFileAtomically(path, text, &error)) {
    Log::Warning("preferences not saved: " + error);
    return false;
  }
  s.sawFile = true;
  return true;
}

void Set(Store& s, const std::string& key, int value) {
  s.contents.kept.erase(key);
  s.contents.ints[key] = value;
}

}  // namespace

int Prefs::GetInt(const std::string& key, int defaultValue) {
  Store& s = Loaded();
  if (auto it = s.contents.ints.find(key); it != s.contents.ints.end()) return it->second;
  if (auto it = s.contents.kept.find(key); it != s.contents.kept.end() && s.warned.insert(key).second)
    Log::Warning("preferences file " + FilePath().string() + ": \"" + key + "\" " + it->second.problem +
                 "; using its default " + std::to_string(defaultValue));
  return defaultValue;
}

bool Prefs::HasKey(const std::string& key) { return Loaded().contents.ints.count(key) > 0; }

bool Prefs::SetInt(const std::string& key, int value) {
  Store& s = Loaded();
  Set(s, key, value);
  return WriteStore(s);
}

bool Prefs::SetInts(std::initializer_list<std::pair<std::string, int>> values) {
  Store& s = Loaded();
  for (auto& [key, value] : values) Set(s, key, value);
  return WriteStore(s);
}

bool Prefs::DeleteKey(const std::string& key) {
  Store& s = Loaded();
  s.contents.ints.erase(key);
  s.contents.kept.erase(key);
  return WriteStore(s);
}

bool Prefs::Save() { return WriteStore(Loaded()); }

bool Prefs::Open() {
  Store& s = State();
  // Read again under the lock; a folder that is not there yet is claimed at the first save.
  if (s.access == Access::Unclaimed) s.loaded = false;
  Loaded();
  return s.access != Access::ReadOnly;
}

bool Prefs::ReadOnly() { return State().access == Access::ReadOnly; }

bool Prefs::ClaimForWriting() {
  Store& s = Loaded();
  ClaimAtFirstWrite(s);
  return s.access != Access::ReadOnly;
}

void Prefs::SetDataDir(const fs::path& dir) {
  engine::SetDataDir(dir);
  Reload();
}

fs::path Prefs::FilePath() { return DataDir() / "prefs.json"; }

void Prefs::Reload() {
  Store& s = State();
  s.loaded = false;
  s.access = Access::Unclaimed;
  s.lock.Release();
  s.warned.clear();
}

}  // namespace engine
