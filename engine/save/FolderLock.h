#pragma once
// One writer per data folder. Two running copies of the game on one folder
// would each keep their own progress, and the last to save would undo the
// other's; the copy that holds the folder's lock is the only one that writes.
//
// The lock is an advisory lock on the file `prefs.lock` in the folder, taken
// on the open file (an open-file-description lock), so that it is the
// system's to release: a copy that dies, even by kill -9, leaves no stale
// lock behind, and the file itself means nothing once nobody holds it. Two
// FolderLock objects conflict even within one process, which is what lets
// tests play two copies. A forked child shares its parent's lock, which then
// lasts until both have let it go.
#include <filesystem>
#include <string>

namespace engine {

class FolderLock {
 public:
  enum class Result {
    Held,    // this object holds the folder
    Busy,    // another holder has it, in this process or another
    Failed,  // the folder or its lock file cannot be made: nothing could be written there either
    Unsupported,  // the file system refuses locks
  };

  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() { Release(); }

  // Tries once, never waits: creates dir when missing, then locks its lock
  // file. Failed and Unsupported come with the reason in error, naming the file.
  Result Lock(const std::filesystem::path& dir, std::string* error = nullptr);
  // Lets the folder go; harmless when nothing is held.
  void Release();
  bool held() const { return fd_ != kNotHeld; }

  // Where the folder is not what other copies see (a browser's data folder lives in the page's
  // memory, each tab with its own, and is kept in storage that all tabs share), no lock file can
  // tell; the platform answers instead, Held or Busy, for every Lock from then on. Null goes back
  // to the lock file.
  using Arbiter = Result (*)();
  static void SetArbiter(Arbiter arbiter);

  // The lock file of dir.
  static std::filesystem::path FileIn(const std::filesystem::path& dir) { return dir / "prefs.lock"; }

 private:
  static constexpr int kNotHeld = -1, kHeldByArbiter = -2;
  int fd_ = kNotHeld;  // the lock file's descriptor, or one of the two above
};

}  // namespace engine
