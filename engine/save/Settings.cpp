#include "engine/save/Settings.h"

#include <fstream>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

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
};

SettingsStore& SettingsState() {
  static SettingsStore s;
  return s;
}

// Reads the file; on a broken one says why (to follow the file's name) and returns false.
bool ReadFile(const fs::path& path, nlohmann::json& out, std::string& problem, bool& missing) {
  std::error_code ec;
  missing = false;
  const fs::file_status st = fs::status(path, ec);
  if (!fs::exists(st)) {
    missing = true;
    return true;
  }
  // A folder or a pipe in its place is neither read nor waited on.
  if (!fs::is_regular_file(st)) {
    problem = "is not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = "cannot be read";
    return false;
  }
  std::string bytes(kSettingsMaxBytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.size() > kSettingsMaxBytes) {
    problem = "is larger than " + std::to_string(kSettingsMaxBytes) + " bytes";
    return false;
  }
  try {
    out = nlohmann::json::parse(bytes);
  } catch (const nlohmann::json::exception& e) {
    problem = std::string("is not valid JSON (") + e.what() + ")";
    return false;
  }
  if (!out.is_object()) {
    problem = "is not a JSON object of settings";
    return false;
  }
  return true;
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
  s.values[key] = value;
  s.warned.erase(key);
  // Prefs decides who owns the folder; reading its values takes the lock where it can.
  Prefs::HasKey("Level");
  if (Prefs::ReadOnly()) return false;
  const fs::path path = FilePath();
  if (s.corrupt) {
    fs::path bad = path;
    bad += ".bad";
    std::error_code ec;
    fs::remove_all(bad, ec);
    fs::rename(path, bad, ec);
    if (ec && fs::exists(path, ec))
      Log::Warning("cannot keep the broken settings file as " + bad.string() + "; it is replaced");
    s.corrupt = false;
  }
  std::string error;
  if (!WriteFileAtomically(path, s.values.dump(1) + "\n", &error)) {
    Log::Warning("settings not saved: " + error);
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
