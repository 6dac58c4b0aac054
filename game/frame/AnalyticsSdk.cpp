/*
 * Turns level events into JSON text and appends them to a file. The static AnalyticsSdk functions
 * forward to the one installed sink, if there is one. JsonlAnalyticsSink builds an object, dumps
 * it to a single line and hands it to Append, which opens and closes the file for each event.
 */
#include "game/frame/AnalyticsSdk.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/save/DataDir.h"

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

void JsonlAnalyticsSink::Append(const std::string& line) {
  const std::filesystem::path file = path();
  std::error_code ec;
  // With the error code, a directory that cannot be made does not throw; the failure surfaces at
  // fopen below.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::FILE* f = std::fopen(file.c_str(), "ab");
  if (!f) {
    std::fprintf(stderr, "analytics: cannot append to %s; event dropped\n", file.c_str());
    return;
  }
  const std::string out = line + "\n";
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose comes first in the test so that the file is closed even after a short write; it also
  // flushes, so a full disk may show only here.
  if (std::fclose(f) != 0 || !ok) std::fprintf(stderr, "analytics: writing %s failed\n", file.c_str());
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
