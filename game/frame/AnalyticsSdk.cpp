#include "game/frame/AnalyticsSdk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/save/DataDir.h"
#include "engine/save/Prefs.h"

namespace Dravent {

namespace {

// UTC time with milliseconds, ISO 8601.
std::string Timestamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  // Keeps only the part below a second: 1234567 ms since the epoch leaves 567.
  const long ms = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm utc{};
  gmtime_r(&secs, &utc);
  char buf[96];
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms);
  return buf;
}

}  // namespace

void JsonlAnalyticsSink::GameStarted(const std::string& level) {
  nlohmann::json j = {{"event", "game_started"}, {"level", level}, {"time", Timestamp()}};
  Append(j.dump());
}

void JsonlAnalyticsSink::GameFinished(bool completed, int score, const std::string& level,
                                      const AnalyticsProperties& properties) {
  // Starting from an explicit object makes empty properties dump as {} instead of null.
  nlohmann::json props = nlohmann::json::object();
  for (const auto& [k, v] : properties) props[k] = v;
  nlohmann::json j = {{"event", "game_finished"}, {"level", level},        {"completed", completed},
                      {"score", score},           {"properties", props}, {"time", Timestamp()}};
  Append(j.dump());
}

std::string JsonlAnalyticsSink::path() const {
  return path_.empty() ? (engine::DataDir() / "analytics.jsonl").string() : path_;
}

namespace {

// Where the file's last whole line ends: a line cut short (a power cut, an older version of the
// game) is cut off, so that the next event starts a line of its own instead of being glued to
// it. Only the last few kilobytes are searched; a longer tail is ended with a newline instead.
bool EndWithWholeLine(int fd, off_t size, std::string& prefix) {
  if (size == 0) return true;
  char last = '\n';
  if (::pread(fd, &last, 1, size - 1) != 1) return false;
  if (last == '\n') return true;
  constexpr off_t kLook = 1 << 14;
  const off_t from = size > kLook ? size - kLook : 0;
  std::string tail(static_cast<size_t>(size - from), '\0');
  if (::pread(fd, tail.data(), tail.size(), from) != static_cast<ssize_t>(tail.size())) return false;
  const size_t newline = tail.rfind('\n');
  if (newline == std::string::npos && from > 0) {
    prefix = "\n";
    return true;
  }
  const off_t keep = newline == std::string::npos ? 0 : from + static_cast<off_t>(newline) + 1;
  return ::ftruncate(fd, keep) == 0;
}

}  // namespace

void JsonlAnalyticsSink::Append(const std::string& line) {
  const std::filesystem::path file = path();
  // The default file is the data folder's, which only the copy of the game holding it writes.
  if (path_.empty() && !engine::Prefs::ClaimForWriting()) return;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Without blocking: a fifo in the file's place is refused, never waited on.
  const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "analytics: cannot append to %s (%s); event dropped\n", file.c_str(),
                 fd < 0 ? std::strerror(errno) : "not a regular file");
    if (fd >= 0) ::close(fd);
    return;
  }
  // A whole line or none: a write cut short (a full disk) is taken back.
  std::string prefix;
  bool ok = EndWithWholeLine(fd, st.st_size, prefix);
  ::fstat(fd, &st);
  const std::string out = prefix + line + "\n";
  size_t done = 0;
  while (ok && done < out.size()) {
    const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  if (!ok) {
    const int err = errno;
    if (done > 0 && ::ftruncate(fd, st.st_size) != 0)
      std::fprintf(stderr, "analytics: %s ends with a part of an event that cannot be taken back\n", file.c_str());
    std::fprintf(stderr, "analytics: writing %s failed (%s); event dropped\n", file.c_str(), std::strerror(err));
  }
  ::close(fd);
}

void AnalyticsSdk::SetSink(std::shared_ptr<AnalyticsSink> sink) { sink_ = std::move(sink); }

// Non-owning: after SetSink replaces the sink, this pointer stays valid only while another owner
// holds it.
AnalyticsSink* AnalyticsSdk::Sink() { return sink_.get(); }

void AnalyticsSdk::GameStarted(const std::string& level) {
  if (sink_) sink_->GameStarted(level);
}

void AnalyticsSdk::GameFinished(bool completed, int score, const std::string& level,
                                const AnalyticsProperties& properties) {
  if (sink_) sink_->GameFinished(completed, score, level, properties);
}

}  // namespace Dravent
