#include "engine/core/JsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {
using Json = nlohmann::json;

// Builds the value as the library's own parser does, in one pass, and stops at
// the first list or object deeper than the limit. The library's callback
// parser would also check depth, but it scans the enclosing list after every
// element it finishes, which makes a long list of objects take quadratic time.
class DepthLimitedBuilder {
 public:
  DepthLimitedBuilder(Json& out, int maxDepth) : dom_(out, /*allow_exceptions=*/true), maxDepth_(maxDepth) {}
  bool tooDeep() const { return tooDeep_; }

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
  bool string(Json::string_t& v) { return dom_.string(v); }
  bool binary(Json::binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return Enter() && dom_.start_object(n); }
  bool key(Json::string_t& v) { return dom_.key(v); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return Enter() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
    return dom_.parse_error(at, token, e);  // throws e
  }

 private:
  bool Enter() {
    if (++depth_ <= maxDepth_) return true;
    tooDeep_ = true;
    return false;
  }
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  int maxDepth_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

// A ceiling as a reader would write it: "16 MB", "64 KB", "300 bytes".
std::string SizeText(size_t bytes) {
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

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
    problem = "the file is larger than " + SizeText(maxBytes) + ", more than any real one";
    return JsonFileStatus::Malformed;
  }
  // Read straight into the text, which lives on the heap: a reader deep in a
  // chain of templates has little stack to spare for a buffer.
  // One byte more than fstat gave, so that the end is seen without growing.
  text.assign(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t got = 0;
  for (;;) {
    if (got == text.size())
      text.resize(std::min(text.size() + std::max(text.size() / 2, size_t{1} << 16), maxBytes + 1));
    ssize_t n = ::read(f.fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::string("cannot read the file: ") + std::strerror(errno);
      return JsonFileStatus::CannotOpen;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
    // The size may have grown since fstat; the ceiling holds for what is read.
    if (got > maxBytes) {
      problem = "the file is larger than " + SizeText(maxBytes) + ", more than any real one";
      return JsonFileStatus::Malformed;
    }
  }
  text.resize(got);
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
  Json parsed;
  DepthLimitedBuilder builder(parsed, maxDepth);
  try {
    // A strict parse: anything but white space after the value is an error.
    if (!Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true) && builder.tooDeep()) {
      problem = "lists and objects nest deeper than " + std::to_string(maxDepth) + " levels";
      return JsonFileStatus::Malformed;
    }
  } catch (const nlohmann::json::exception& e) {
    // parse_error, and out_of_range for a number such as 1e400.
    problem = e.what();
    return JsonFileStatus::Malformed;
  }
  out = std::move(parsed);
  return JsonFileStatus::Ok;
}

JsonFileStatus ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& problem, size_t maxBytes,
                            int maxDepth) {
  std::string text;
  if (JsonFileStatus s = ReadWhole(path, maxBytes, text, problem); s != JsonFileStatus::Ok) return s;
  return ParseJsonText(text, out, problem, maxDepth);
}

bool ReadJsonFileFor(const std::string& what, const std::string& path, nlohmann::json& out, std::string& message) {
  std::string problem;
  switch (ReadJsonFile(path, out, problem)) {
    case JsonFileStatus::Ok: return true;
    case JsonFileStatus::CannotOpen: message = "cannot open " + what + ": " + problem; break;
    case JsonFileStatus::Malformed: message = "bad JSON: " + problem; break;
  }
  return false;
}

}  // namespace engine
