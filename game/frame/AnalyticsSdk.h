#pragma once
// The publisher's analytics service as the game sees it: two events and a replaceable sink.
// The default sink appends one JSON object a line to analytics.jsonl in the data directory.
#include <map>
#include <memory>
#include <string>

namespace Dravent {

using AnalyticsProperties = std::map<std::string, std::string>;

// Receives the events. Implementations must not throw.
class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  // A level was started; level is the level number as decimal text.
  virtual void GameStarted(const std::string& level) = 0;
  // A level ended, won (completed) or lost.
  virtual void GameFinished(bool completed, int score, const std::string& level,
                            const AnalyticsProperties& properties) = 0;
};

// Appends each event as one JSON line {event, level, completed, score, properties, time}.
// A line is written whole or not at all: one write, and a write cut short (a full disk) is
// taken back, as is a torn last line found in the file, so the next event never joins a part
// of another. A file that cannot be opened (or is no regular file) is reported on stderr once
// per event and the game goes on. The data folder's file is written only by the copy of the
// game that holds the folder (engine/save/Prefs.h).
class JsonlAnalyticsSink final : public AnalyticsSink {
 public:
  // path empty: analytics.jsonl in the data directory as it is at the time of each event.
  explicit JsonlAnalyticsSink(std::string path = {}) : path_(std::move(path)) {}
  void GameStarted(const std::string& level) override;
  void GameFinished(bool completed, int score, const std::string& level,
                    const AnalyticsProperties& properties) override;
  // The file that events are appended to.
  std::string path() const;

 private:
  void Append(const std::string& line);
  std::string path_;
};

// The process-wide entry point that the Analytics behaviour calls.
class AnalyticsSdk {
 public:
  // Installs the sink (nullptr: events are dropped).
  static void SetSink(std::shared_ptr<AnalyticsSink> sink);
  // The installed sink, or nullptr.
  static AnalyticsSink* Sink();
  // Reports a started level.
  static void GameStarted(const std::string& level);
  // Reports a finished level.
  static void GameFinished(bool completed, int score, const std::string& level,
                           const AnalyticsProperties& properties = {});

 private:
  static inline std::shared_ptr<AnalyticsSink> sink_;
};

}  // namespace Dravent
