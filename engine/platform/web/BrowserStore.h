#pragma once
// Keeps chosen files of the data folder in the page's localStorage, so that a
// reload or a later visit finds them: the browser's file system is memory only.
// Each file is one localStorage entry, named PREFIX + the file's name and
// holding the file's bytes as they are (so prefs.json keeps its own format and
// keys), a NUL among them: the save layer judges the file as on the desktop, and
// a file it sets aside as NAME.bad is kept under that name too. The files are
// written as usual by the save layer; this only copies.
//
// A storage that refuses (full, turned off, throwing) is told to the player once,
// on the page, and not asked again until the file changes.
#include <filesystem>
#include <string>
#include <vector>

namespace engine::web {

class BrowserStore {
 public:
  // Keeps each of names and the NAME.bad that the save layer may set aside beside it.
  BrowserStore(std::filesystem::path folder, std::vector<std::string> names, std::string prefix);

  // Writes each stored file into the folder, before anything reads it. A file
  // that cannot be written is named in error, and false returned.
  bool Restore(std::string* error);
  // Copies each file that changed since the last look into localStorage. Cheap
  // when nothing changed (a stat a file), so it may run every frame.
  void Sync();
  // The localStorage entry name of one file.
  std::string KeyOf(const std::string& name) const { return prefix_ + name; }
  // One tab writes: the data folder's lock (engine/save/FolderLock) takes the page's answer, a
  // Web Lock that the page asked for before the game started (Module.deflectWriter: false when
  // another tab holds it). A page without Web Locks writes, as nothing can tell.
  static void UseThePageLock();
  // Whether the storage refused a read or a write (said on the page once).
  bool refused() const { return refused_; }

 private:
  struct Seen {
    bool present = false;
    long long inode = 0, size = 0, mtimeNs = 0;
    bool operator==(const Seen&) const = default;
  };
  Seen Look(const std::string& name) const;
  void Refused(const std::string& what, const std::string& why);

  std::filesystem::path folder_;
  std::vector<std::string> names_;
  std::string prefix_;
  std::vector<Seen> seen_;
  bool refused_ = false;
};

}  // namespace engine::web
