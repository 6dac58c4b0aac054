#include "engine/save/Settings.h"

#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"
#include "engine/save/DataDir.h"
#include "engine/save/Log.h"
#include "engine/save/Prefs.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

struct SettingsStore {
  bool loaded = false;
  fs::path path;         // the file the values were read from
  bool corrupt = false;  // the file on disk is kept aside before it is replaced
  nlohmann::json values = nlohmann::json::object();
  std::set<std::string> warned;  // keys already reported as not true/false
  std::set<std::string> asked;   // keys this run has read or set: the switches this version uses
};

SettingsStore& SettingsState() {
  static SettingsStore s;
  return s;
}

// Reads the file; on a broken one says why (to follow the file's name) and returns false. The
// shared reader opens without blocking, refuses what is no regular file, and checks size, NUL
// bytes and depth before anything walks the value.
bool ReadFile(const fs::path& path, nlohmann::json& out, std::string& problem, bool& missing) {
  missing = false;
  std::string why;
  switch (ReadJsonFile(path.string(), out, why, kSettingsMaxBytes, kSettingsMaxDepth)) {
    case JsonFileStatus::Ok: break;
    case JsonFileStatus::CannotOpen: {
      std::error_code ec;
      const fs::file_status st = fs::status(path, ec);
      // No file (or a file where the data folder should be): the defaults, and no complaint.
      if (st.type() == fs::file_type::not_found || ec == std::errc::not_a_directory) {
        missing = true;
        return true;
      }
      problem = (fs::exists(st) && !fs::is_regular_file(st) ? "is not a regular file (" : "cannot be read (") + why + ")";
      return false;
    }
    case JsonFileStatus::Malformed:
      problem = why.rfind("the file is ", 0) == 0 ? why.substr(9) : "is not valid JSON (" + why + ")";
      return false;
  }
  if (!out.is_object()) {
    problem = "is not a JSON object of settings";
    return false;
  }
  return true;
}

// Which values a file's text holds.
enum class Keep { All, Switches, Asked };

// The file's text: one key a line, sorted, each value as compact JSON, so that the text grows
// with the values and never with their depth (an indented dump of a deeply nested value of
// another version would be many times its size). compact: all on one line, for a file that
// would not fit the reader's ceiling laid out.
std::string Format(const SettingsStore& s, Keep keep, bool compact) {
  std::string text = "{";
  const char* separator = compact ? "" : "\n";
  for (auto& [key, value] : s.values.items()) {
    if (keep != Keep::All && !value.is_boolean()) continue;
    if (keep == Keep::Asked && !s.asked.count(key)) continue;
    text += separator;
    text += (compact ? "" : " ") + nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
            (compact ? ":" : ": ") + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    separator = compact ? "," : ",\n";
  }
  return text + (text.size() > 1 && !compact ? "\n}\n" : "}\n");
}

// The largest text of the values that the reader will take back: laid out when it fits, else
// compact, else without the values of other versions, else with this version's switches alone.
std::string FileText(const SettingsStore& s, const fs::path& path) {
  std::string text = Format(s, Keep::All, false);
  if (text.size() <= kSettingsMaxBytes) return text;
  text = Format(s, Keep::All, true);
  if (text.size() <= kSettingsMaxBytes) return text;
  for (Keep keep : {Keep::Switches, Keep::Asked}) {
    text = Format(s, keep, true);
    if (text.size() > kSettingsMaxBytes) continue;
    Log::Warning("settings file " + path.string() + ": written whole it would be larger than " +
                 std::to_string(kSettingsMaxBytes) + " bytes, which a launch refuses; " +
                 (keep == Keep::Switches ? "the values that are no switch are dropped"
                                         : "only the switches this version uses are kept"));
    return text;
  }
  return text;
}

SettingsStore& LoadedSettings() {
  SettingsStore& s = SettingsState();
  const fs::path path = Settings::FilePath();
  // Another data folder (--data-dir, a test's) is another player's settings.
  if (s.loaded && s.path == path) return s;
  s.loaded = true;
  s.path = path;
  s.corrupt = false;
  s.values = nlohmann::json::object();
  s.warned.clear();
  std::string problem;
  bool missing = false;
  nlohmann::json read;
  if (ReadFile(path, read, problem, missing)) {
    if (!missing) s.values = std::move(read);
    return s;
  }
  s.corrupt = true;
  Log::Warning("settings file " + path.string() + " " + problem +
               "; using the default settings (progress is kept apart and not affected). It will be kept as " +
               path.filename().string() + ".bad when a setting is next changed.");
  return s;
}

}  // namespace

bool Settings::GetBool(const std::string& key, bool defaultValue) {
  SettingsStore& s = LoadedSettings();
  s.asked.insert(key);
  auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  if (it->is_boolean()) return it->get<bool>();
  if (s.warned.insert(key).second) {
    std::string shown = it->is_structured() ? (it->is_array() ? "a list" : "an object") : it->dump();
    Log::Warning("settings file " + FilePath().string() + ": \"" + key + "\" is " + shown +
                 ", not true or false; using its default " + (defaultValue ? "true" : "false"));
  }
  return defaultValue;
}

bool Settings::SetBool(const std::string& key, bool value) {
  SettingsStore& s = LoadedSettings();
  s.asked.insert(key);
  s.values[key] = value;
  s.warned.erase(key);
  // Prefs decides who owns the folder, and claims it here when nothing has yet, so that two
  // copies started before the folder existed do not both write it.
  if (!Prefs::ClaimForWriting()) return false;
  const fs::path path = FilePath();
  if (s.corrupt) {
    fs::path bad = path;
    bad += ".bad";
    std::error_code ec;
    // A rename replaces an earlier .bad file; whatever else holds that name is left alone.
    fs::rename(path, bad, ec);
    if (ec && fs::exists(path, ec))
      Log::Warning("cannot keep the broken settings file as " + bad.string() + "; it is replaced");
    s.corrupt = false;
  }
  // A file larger than the reader takes would cost every switch at the next launch.
  const std::string text = FileText(s, path);
  std::string error;
  if (text.size() > kSettingsMaxBytes || !WriteFileAtomically(path, text, &error)) {
    Log::Warning("settings not saved: " +
                 (error.empty() ? "the switches alone pass " + std::to_string(kSettingsMaxBytes) + " bytes" : error));
    return false;
  }
  return true;
}

fs::path Settings::FilePath() { return DataDir() / "settings.json"; }

void Settings::Reload() {
  SettingsStore& s = SettingsState();
  s.loaded = false;
  s.warned.clear();
}

}  // namespace engine
