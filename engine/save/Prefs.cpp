#include "engine/save/Prefs.h"

#include <climits>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/save/DataDir.h"
#include "engine/save/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

struct Store {
  bool loaded = false;
  // The file on disk could not be used; keep it aside before it is replaced.
  bool corrupt = false;
  std::map<std::string, int> values;
};

Store& State() {
  static Store s;
  return s;
}

// Reads the file into values, or explains why it cannot be used.
bool Parse(const fs::path& path, std::map<std::string, int>& values, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = "cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    problem = "cannot be read";
    return false;
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::exception& e) {
    problem = std::string("is not valid JSON (") + e.what() + ")";
    return false;
  }
  if (!j.is_object()) {
    problem = std::string("holds ") + j.type_name() + " where an object of names to whole numbers belongs";
    return false;
  }
  for (auto& [key, value] : j.items()) {
    if (!value.is_number_integer()) {
      // Name a list or an object by its kind: printing a deeply nested one would recurse without bound.
      std::string shown = value.is_array() ? "a list" : value.is_object() ? "an object" : value.dump();
      problem = "\"" + key + "\" is " + shown + ", not a whole number";
      return false;
    }
    // Unsigned values above INT64_MAX come as number_unsigned; compare in the right type.
    bool inRange = value.is_number_unsigned() ? value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                                              : value.get<int64_t>() >= INT_MIN && value.get<int64_t>() <= INT_MAX;
    if (!inRange) {
      problem = "\"" + key + "\" is " + value.dump() + ", outside the range of a stored whole number";
      return false;
    }
    values[key] = static_cast<int>(value.get<int64_t>());
  }
  return true;
}

Store& Loaded() {
  Store& s = State();
  if (s.loaded) return s;
  s.loaded = true;
  s.corrupt = false;
  s.values.clear();
  fs::path path = Prefs::FilePath();
  std::error_code ec;
  if (!fs::exists(path, ec)) return s;  // first launch: every key has its default
  std::map<std::string, int> values;
  std::string problem;
  if (Parse(path, values, problem)) {
    s.values = std::move(values);
    return s;
  }
  // All or nothing: keys are written together, and half a set (a scene without
  // its level) would be worse than starting over.
  s.corrupt = true;
  Log::Warning("preferences file " + path.string() + " " + problem +
               "; using the defaults. It will be kept as " + path.filename().string() +
               ".bad when the preferences are next saved.");
  return s;
}

bool WriteStore(Store& s) {
  fs::path path = Prefs::FilePath();
  if (s.corrupt) {
    fs::path bad = path;
    bad += ".bad";
    std::error_code ec;
    fs::rename(path, bad, ec);
    if (ec && fs::exists(path))
      Log::Warning("cannot keep the broken preferences file as " + bad.string() + " (" + ec.message() +
                   "); it is replaced");
    s.corrupt = false;
  }
  nlohmann::json j = nlohmann::json::object();
  for (auto& [key, value] : s.values) j[key] = value;
  std::string error;
  if (!WriteFileAtomically(path, j.dump(2) + "\n", &error)) {
    Log::Warning("preferences not saved: " + error);
    return false;
  }
  return true;
}

}  // namespace

int Prefs::GetInt(const std::string& key, int defaultValue) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  return it == s.values.end() ? defaultValue : it->second;
}

bool Prefs::HasKey(const std::string& key) { return Loaded().values.count(key) > 0; }

bool Prefs::SetInt(const std::string& key, int value) {
  Store& s = Loaded();
  s.values[key] = value;
  return WriteStore(s);
}

bool Prefs::SetInts(std::initializer_list<std::pair<std::string, int>> values) {
  Store& s = Loaded();
  for (auto& [key, value] : values) s.values[key] = value;
  return WriteStore(s);
}

bool Prefs::DeleteKey(const std::string& key) {
  Store& s = Loaded();
  s.values.erase(key);
  return WriteStore(s);
}

bool Prefs::Save() { return WriteStore(Loaded()); }

void Prefs::SetDataDir(const fs::path& dir) {
  engine::SetDataDir(dir);
  Reload();
}

fs::path Prefs::FilePath() { return DataDir() / "prefs.json"; }

void Prefs::Reload() { State().loaded = false; }

}  // namespace engine
