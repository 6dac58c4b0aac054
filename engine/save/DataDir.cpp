#include "engine/save/DataDir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {
fs::path& Override() {
  static fs::path dir;
  return dir;
}

std::string Reason(int err) { return std::strerror(err); }

constexpr const char* kTemporarySuffix = ".tmp-";

// Whether name is target's name followed by the temporary suffix and a process id.
bool IsTemporaryOf(const std::string& name, const std::string& target) {
  const std::string prefix = target + kTemporarySuffix;
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// Writes all of data, riding out short writes and interrupted calls.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string& FolderName() {
  static std::string name = "game";
  return name;
}

}  // namespace

void SetDataFolderName(const std::string& name) { FolderName() = name.empty() ? "game" : name; }

fs::path DataDir() {
  if (!Override().empty()) return Override();
  // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / FolderName();
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / FolderName();
  return fs::path(FolderName() + "-data");
}

void SetDataDir(const fs::path& dir) { Override() = dir; }

bool WriteFileAtomically(const fs::path& path, const std::string& contents, std::string* error) {
  auto fail = [&](const fs::path& what, const std::string& reason) {
    if (error) *error = "cannot write " + what.string() + ": " + reason;
    return false;
  };
  fs::path dir = path.parent_path();
  if (!dir.empty()) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail(path, "cannot create the directory " + dir.string() + " (" + ec.message() + ")");
  }
  // The process id keeps two running copies of the game from sharing a temporary file.
  fs::path tmp = path;
  tmp += kTemporarySuffix + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(tmp, Reason(errno));
  bool ok = WriteAll(fd, contents.data(), contents.size());
  int err = errno;
  // The bytes must be on disk before the rename makes them the file; else a
  // power cut could leave a renamed but empty file.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return fail(tmp, Reason(err));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(tmp.c_str());
    return fail(path, Reason(err));
  }
  // Flushing the directory makes the rename itself durable; where a file
  // system cannot do that, the file is still whole.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

int RemoveLeftoverTemporaries(const fs::path& path) {
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  const std::string target = path.filename().string();
  int removed = 0;
  std::error_code ec;
  // Errors end the sweep quietly: a leftover costs a little disk, never a launch.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsTemporaryOf(it->path().filename().string(), target)) continue;
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;  // something else took the name; not ours to delete
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace engine
