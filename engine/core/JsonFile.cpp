#include "engine/core/JsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {
struct TooDeep {};

std::string Megabytes(size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// What a file that is not a regular file is, for the message.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a fifo";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Closes the descriptor on every way out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads a regular file whole, up to maxBytes. Opening without blocking and then
// asking the open descriptor what it is means a fifo cannot stall the read and
// a file swapped for a folder between a check and the open is still caught.
JsonFileStatus ReadWhole(const std::string& path, size_t maxBytes, std::string& text, std::string& problem) {
  Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (f.fd < 0) {
    problem = std::strerror(errno);
    return JsonFileStatus::CannotOpen;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) {
    problem = std::strerror(errno);
    return JsonFileStatus::CannotOpen;
  }
  if (!S_ISREG(st.st_mode)) {
    problem = std::string("is ") + KindOf(st.st_mode) + ", not a file";
    return JsonFileStatus::CannotOpen;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    problem = "the file is larger than " + Megabytes(maxBytes) + ", more than any real one";
    return JsonFileStatus::Malformed;
  }
  text.clear();
  text.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::string("cannot read the file: ") + std::strerror(errno);
      return JsonFileStatus::CannotOpen;
    }
    if (n == 0) break;
    // The size may have grown since fstat; the ceiling holds for what is read.
    if (text.size() + static_cast<size_t>(n) > maxBytes) {
      problem = "the file is larger than " + Megabytes(maxBytes) + ", more than any real one";
      return JsonFileStatus::Malformed;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  return JsonFileStatus::Ok;
}
}  // namespace

JsonFileStatus ParseJsonText(const std::string& text, nlohmann::json& out, std::string& problem, int maxDepth) {
  // The parser takes a NUL byte for the end of the input and would ignore what
  // follows; JSON never holds a raw NUL, so the file is broken wherever it is.
  if (size_t nul = text.find('\0'); nul != std::string::npos) {
    problem = "a NUL byte at byte " + std::to_string(nul) + " (JSON text holds none)";
    return JsonFileStatus::Malformed;
  }
  try {
    // A strict parse: anything but white space after the value is an error.
    out = nlohmann::json::parse(
        text,
        [maxDepth](int depth, nlohmann::json::parse_event_t, const nlohmann::json&) {
          if (depth > maxDepth) throw TooDeep{};
          return true;
        });
  } catch (const TooDeep&) {
    problem = "lists and objects nest deeper than " + std::to_string(maxDepth) + " levels";
    return JsonFileStatus::Malformed;
  } catch (const nlohmann::json::exception& e) {
    // parse_error, and out_of_range for a number such as 1e400.
    problem = e.what();
    return JsonFileStatus::Malformed;
  }
  return JsonFileStatus::Ok;
}

JsonFileStatus ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& problem, size_t maxBytes,
                            int maxDepth) {
  std::string text;
  if (JsonFileStatus s = ReadWhole(path, maxBytes, text, problem); s != JsonFileStatus::Ok) return s;
  return ParseJsonText(text, out, problem, maxDepth);
}

}  // namespace engine
