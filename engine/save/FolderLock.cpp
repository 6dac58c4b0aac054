/*
 * Claims a data folder through a write lock on a file inside it, or through the arbiter's answer
 * when one is installed. The single int fd_ carries the outcome: a descriptor from 0 up, -1 for
 * nothing held, -2 for held by the arbiter.
 */
#include "engine/save/FolderLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace engine {

namespace {
FolderLock::Arbiter g_folderArbiter = nullptr;
}  // namespace

void FolderLock::SetArbiter(Arbiter arbiter) { g_folderArbiter = arbiter; }

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, kNotHeld)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    // Without this, overwriting fd_ would leak the descriptor and keep its lock.
    Release();
    fd_ = std::exchange(other.fd_, kNotHeld);
  }
  return *this;
}

FolderLock::Result FolderLock::Lock(const std::filesystem::path& dir, std::string* error) {
  // Any earlier hold goes first, so a Busy or failed retry leaves this object holding nothing.
  Release();
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return Result::Failed;
  };
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail("cannot create the data folder " + dir.string() + " (" + ec.message() + ")");
  if (g_folderArbiter) {
    const Result r = g_folderArbiter();
    // With -2, held() is true, yet Release() has no descriptor to close.
    if (r == Result::Held) fd_ = kHeldByArbiter;
    return r;
  }
  const std::filesystem::path file = FileIn(dir);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot open " + file.string() + " (" + std::strerror(errno) + ")");
  // The whole file, exclusively; l_pid must be 0 for this kind of lock.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int rc;
  do rc = ::fcntl(fd, F_OFD_SETLK, &lock);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved first because close may overwrite errno.
    int err = errno;
    ::close(fd);
    if (err == EAGAIN || err == EACCES) return Result::Busy;
    fail("cannot lock " + file.string() + " (" + std::strerror(err) + ")");
    // fail() only fills in error here; its Failed result is dropped.
    return Result::Unsupported;
  }
  fd_ = fd;
  return Result::Held;
}

void FolderLock::Release() {
  // Closing is the release. An explicit unlock would also take the lock from
  // a forked child that shares this open file.
  if (fd_ >= 0) ::close(fd_);
  fd_ = kNotHeld;
}

}  // namespace engine
