#pragma once
// Persistent integer preferences: named whole numbers kept between launches
// in prefs.json in the data directory (see DataDir.h).
//
// Every change is written through at once, atomically, so what the game set
// is on disk when the call returns; SetInts stores several keys in one write
// so that they can never be found apart. A missing file means "all defaults";
// a broken one is reported once, read as all defaults, and set aside as
// prefs.json.bad when the next write replaces it. A key holding something
// other than a whole number (another version's setting) is kept and written
// back with its value; asked for as an int it gives the default, with a warning
// naming it. The file's format is in PrefsFile.h.
//
// One running copy of the game writes a data folder: the first to open it
// holds its lock (FolderLock.h) and removes the temporary files of writers
// that died mid-save (its own and the settings'). A later copy on the same folder says so once, reads the
// values and keeps its changes for its own run, but never writes, so that
// stored progress cannot go backwards. The lock is taken at the first read
// (or Open) when the folder exists, else at the first save, which then also
// refuses to write over a file that another copy saved in the meantime.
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

  // Claims the data folder for this run, when it exists (else the first save
  // does), and reads the values. Returns false when another running copy holds
  // the folder: this one then never writes (a warning says so).
  static bool Open();
  // Whether another running copy holds the folder, so that nothing is written.
  static bool ReadOnly();
  // For another file of the folder (the settings): claims the folder now when nothing has yet,
  // as the first save would, creating it. Returns false when this copy must not write there.
  static bool ClaimForWriting();

  // Uses dir as the data directory (the --data-dir flag, tests) and reads the
  // preferences from there on next use; empty restores the default directory.
  static void SetDataDir(const std::filesystem::path& dir);
  // The preferences file.
  static std::filesystem::path FilePath();
  // Forgets what was read and lets the folder go, so the next call reads the
  // file again (a new launch, in tests).
  static void Reload();
};

}  // namespace engine
