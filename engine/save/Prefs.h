#pragma once
// Persistent integer preferences: named whole numbers kept between launches
// in prefs.json in the data directory (see DataDir.h).
//
// Every change is written through at once, atomically, so what the game set
// is on disk when the call returns; SetInts stores several keys in one write
// so that they can never be found apart. A missing file means "all defaults";
// a broken one is reported once, read as all defaults, and set aside as
// prefs.json.bad when the next write replaces it.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

namespace engine {

class Prefs {
 public:
  // The stored value of key, or defaultValue when it has none.
  static int GetInt(const std::string& key, int defaultValue = 0);
  // Whether key has a stored value.
  static bool HasKey(const std::string& key);
  // Stores one value and writes the file. Returns false when the file could not
  // be written (a warning names it); the value is still kept for this run.
  static bool SetInt(const std::string& key, int value);
  // Stores several values with one write: {{"Scene", 2}, {"Level", 3}, {"Points", 10}}.
  static bool SetInts(std::initializer_list<std::pair<std::string, int>> values);
  // Removes a key and writes the file.
  static bool DeleteKey(const std::string& key);
  // Writes the current values (creating the file). Changes are written through
  // anyway; this is for callers that want the file to exist.
  static bool Save();

  // Uses dir as the data directory (the --data-dir flag, tests) and reads the
  // preferences from there on next use; empty restores the default directory.
  static void SetDataDir(const std::filesystem::path& dir);
  // The preferences file.
  static std::filesystem::path FilePath();
  // Forgets what was read, so the next call reads the file again (a new launch, in tests).
  static void Reload();
};

}  // namespace engine
