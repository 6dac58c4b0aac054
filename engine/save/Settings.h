#pragma once
// The player's switches (sound effects, music, colour symbols, hints seen): named true/false
// values kept between launches in settings.json, beside prefs.json in the data directory.
//
// A file of their own, so that a broken settings file costs the switches and never the stored
// progress, and the progress file keeps the three whole numbers it has always had. A missing
// file means "all defaults". A broken one (not a JSON object, too large, not a regular file) is
// reported once with its name and what is wrong, read as all defaults, and set aside as
// settings.json.bad when the next change replaces it. A key holding something other than true or
// false is kept and written back as it was; asked for, it gives the default with a warning.
//
// Changes are written through at once and atomically (DataDir.h). The data folder belongs to the
// copy of the game that holds the preferences' lock (Prefs.h): a copy that Prefs found read-only
// keeps its changes for its own run and writes nothing.
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

class Settings {
 public:
  // The stored value of key, or defaultValue when it has none (or holds no true/false).
  static bool GetBool(const std::string& key, bool defaultValue);
  // Stores one value and writes the file. Returns false when it was not written (a warning says
  // why, unless another copy holds the folder); the value is still kept for this run.
  static bool SetBool(const std::string& key, bool value);
  // The settings file.
  static std::filesystem::path FilePath();
  // Forgets what was read, so the next call reads the file again (a new launch). A change of the
  // data directory is noticed without it.
  static void Reload();
};

// Far above any real file (a few dozen bytes); a larger one is broken and is not read further.
// A write never makes a larger one: the values of other versions are dropped first.
inline constexpr std::size_t kSettingsMaxBytes = 64 * 1024;
// Far above any real file (one level); a value written back is walked recursively.
inline constexpr int kSettingsMaxDepth = 64;

}  // namespace engine
