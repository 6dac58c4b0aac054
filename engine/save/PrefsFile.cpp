#include "engine/save/PrefsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using Json = nlohmann::json;

// JSON text of a value; bytes that are no UTF-8 are replaced rather than thrown about.
std::string Text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// How deep lists and objects nest, strings skipped. Runs before parsing so
// that nothing later recurses once per level of a hostile file.
int Depth(std::string_view bytes) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : bytes) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Names a kept value in a warning: lists and objects by their kind, the rest
// as written, cut short so that a long string cannot flood the log.
std::string Shown(const Json& value) {
  if (value.is_array()) return "a list";
  if (value.is_object()) return "an object";
  std::string text = Text(value);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

}  // namespace

bool ParsePrefs(std::string_view bytes, PrefsContents& contents, std::string& problem) {
  contents = {};
  if (bytes.size() > kPrefsMaxBytes) {
    problem = "is larger than " + std::to_string(kPrefsMaxBytes) + " bytes, far more than preferences take";
    return false;
  }
  // The JSON reader takes a NUL for the end of its input and would ignore whatever follows.
  if (size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
    problem = "holds a NUL byte at offset " + std::to_string(nul);
    return false;
  }
  if (Depth(bytes) > kPrefsMaxDepth) {
    problem = "nests lists or objects deeper than " + std::to_string(kPrefsMaxDepth) + " levels";
    return false;
  }
  Json j;
  try {
    // Strict: bytes after the one value are an error, not ignored.
    j = Json::parse(bytes.begin(), bytes.end(), nullptr, true, false);
  } catch (const Json::exception& e) {
    problem = std::string("is not valid JSON (") + e.what() + ")";
    return false;
  }
  if (!j.is_object()) {
    problem = std::string("holds ") + j.type_name() + " where an object of names to whole numbers belongs";
    return false;
  }
  for (auto& [key, value] : j.items()) {
    if (!value.is_number_integer()) {
      contents.kept[key] = {Text(value), "is " + Shown(value) + ", not a whole number"};
      continue;
    }
    // Unsigned values above INT64_MAX come as number_unsigned; compare in the right type.
    bool inRange = value.is_number_unsigned() ? value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                                              : value.get<int64_t>() >= INT_MIN && value.get<int64_t>() <= INT_MAX;
    if (!inRange) {
      contents.kept[key] = {Text(value), "is " + Text(value) + ", outside the range of a stored whole number"};
      continue;
    }
    contents.ints[key] = static_cast<int>(value.get<int64_t>());
  }
  return true;
}

PrefsRead ReadPrefsFile(const std::filesystem::path& path, PrefsContents& contents, std::string& problem) {
  contents = {};
  // O_NONBLOCK: a FIFO in the file's place must not hang the launch; it is refused below.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // ENOTDIR: a file holds the folder's name, so there is no folder and no file in it.
    if (errno == ENOENT || errno == ENOTDIR) return PrefsRead::Missing;
    problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    return PrefsRead::Broken;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    problem = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file";
    return PrefsRead::Broken;
  }
  // One byte past the ceiling tells a file at the ceiling from a larger one,
  // whatever the size fstat gave (the file may be growing).
  std::string bytes(kPrefsMaxBytes + 1, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::string("cannot be read (") + std::strerror(errno) + ")";
      ::close(fd);
      return PrefsRead::Broken;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return ParsePrefs(bytes, contents, problem) ? PrefsRead::Read : PrefsRead::Broken;
}

std::string FormatPrefs(const PrefsContents& contents, bool compact) {
  // Written by hand so that kept values go back byte for byte, in the layout
  // an indented dump gives: one key a line, sorted.
  std::map<std::string, std::string> lines;
  for (auto& [key, kept] : contents.kept) lines[key] = kept.json;
  for (auto& [key, value] : contents.ints) lines[key] = std::to_string(value);
  if (lines.empty()) return "{}\n";
  std::string text = "{";
  const char* separator = compact ? "" : "\n";
  for (auto& [key, value] : lines) {
    text += separator;
    text += (compact ? "" : "  ") + Text(Json(key)) + (compact ? ":" : ": ") + value;
    separator = compact ? "," : ",\n";
  }
  return text + (compact ? "}\n" : "\n}\n");
}

}  // namespace engine
