#include "engine/save/DataDir.h"

#include <fcntl.h>
#include <signal.h>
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

namespace {

// What a non-regular file is, for a refusal.
std::string KindOf(fs::file_type t) {
  switch (t) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::fifo: return "a fifo";
    case fs::file_type::character:
    case fs::file_type::block: return "a device";
    case fs::file_type::socket: return "a socket";
    default: return "not a regular file";
  }
}

// The file that a write to path replaces: path itself when it is missing or a regular file, the
// regular file a link leads to (the link stays), else nothing, with the reason. A rename over
// anything else would replace it with a plain file: a device, a fifo or a folder of someone's.
bool Destination(const fs::path& path, fs::path& out, std::string& why) {
  std::error_code ec;
  const fs::file_status own = fs::symlink_status(path, ec);
  if (own.type() == fs::file_type::not_found || own.type() == fs::file_type::regular) {
    out = path;
    return true;
  }
  if (ec) {
    why = ec.message();
    return false;
  }
  if (own.type() != fs::file_type::symlink) {
    why = "it is " + KindOf(own.type()) + ", not a file, and is left as it is";
    return false;
  }
  const fs::path target = fs::canonical(path, ec);
  if (ec) {
    why = "it is a link that leads to no file (" + ec.message() + "), and is left as it is";
    return false;
  }
  const fs::file_status st = fs::symlink_status(target, ec);
  if (ec || st.type() != fs::file_type::regular) {
    why = "it is a link to " + target.string() + ", which is " + (ec ? ec.message() : KindOf(st.type())) +
          ", and is left as it is";
    return false;
  }
  out = target;
  return true;
}

// Opens a fresh temporary file of ours, never through a link or over someone else's file.
int OpenTemporary(const fs::path& tmp) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(tmp.c_str(), flags, 0644);
  if (fd < 0 && errno == EEXIST) {
    // A leftover of an earlier process of this id, which died midway: a regular file of that
    // name is ours to replace; anything else under it is not.
    std::error_code ec;
    if (fs::symlink_status(tmp, ec).type() == fs::file_type::regular && ::unlink(tmp.c_str()) == 0)
      fd = ::open(tmp.c_str(), flags, 0644);
    else
      errno = EEXIST;
  }
  return fd;
}

}  // namespace

bool WriteFileAtomically(const fs::path& path, const std::string& contents, std::string* error, fs::path* wroteTo) {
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
  fs::path target;
  std::string why;
  if (!Destination(path, target, why)) return fail(path, why);
  dir = target.parent_path();
  // The process id keeps two running copies of the game from sharing a temporary file.
  fs::path tmp = target;
  tmp += kTemporarySuffix + std::to_string(::getpid());
  int fd = OpenTemporary(tmp);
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
  // Looked at again just before the rename, which would replace whatever is there by then.
  fs::path still;
  if (!Destination(target, still, why) || still != target) {
    ::unlink(tmp.c_str());
    return fail(path, why.empty() ? "it changed while it was being written" : why);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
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
  if (wroteTo) *wroteTo = target;
  return true;
}

int RemoveLeftoverTemporaries(const fs::path& path, bool onlyOfEndedProcesses) {
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  const std::string target = path.filename().string();
  int removed = 0;
  std::error_code ec;
  // Errors end the sweep quietly: a leftover costs a little disk, never a launch.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsTemporaryOf(name, target)) continue;
    std::error_code kind;
    if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;  // something else took the name; not ours
    if (onlyOfEndedProcesses) {
      const std::string digits = name.substr(target.size() + std::strlen(kTemporarySuffix));
      // A process that still runs may be midway through its write; one of another user is not ours.
      const long pid = digits.size() < 10 ? std::stol(digits) : -1;
      if (pid > 0 && pid != ::getpid() && !(::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) continue;
    }
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace engine
