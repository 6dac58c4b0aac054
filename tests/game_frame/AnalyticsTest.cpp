// Level events reach the debug log (exact lines) and the analytics service (in order).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "GameTestEnv.h"
#include "engine/save/Log.h"
#include "game/frame/Analytics.h"
#include "game/frame/AnalyticsSdk.h"

namespace Dravent {
namespace {

// One record for both kinds of event, so their order can be checked in a single list. A start
// event fills the fields it has no value for with false and 0.
struct Event {
  std::string what;
  bool completed;
  int score;
  std::string level;
  // Only the number of properties is kept, not their names or values.
  size_t properties;
};

class MemorySink final : public AnalyticsSink {
 public:
  std::vector<Event> events;
  void GameStarted(const std::string& level) override { events.push_back({"started", false, 0, level, 0}); }
  void GameFinished(bool completed, int score, const std::string& level, const AnalyticsProperties& p) override {
    events.push_back({"finished", completed, score, level, p.size()});
  }
};

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink = std::make_shared<MemorySink>();
    AnalyticsSdk::SetSink(sink);
    // SetSink returns the sink it replaces, which TearDown puts back. The lambda captures this, so
    // it must not stay installed after the fixture is gone.
    previous = engine::Log::SetSink([this](engine::Log::Level, std::string_view line) {
      log.emplace_back(line);
      // Taken while the line is being written: an event sent before its own log line would already
      // be counted here.
      eventsAtLine.push_back(sink->events.size());
    });
  }
  void TearDown() override {
    engine::Log::SetSink(previous);
    AnalyticsSdk::SetSink(nullptr);
  }
  std::shared_ptr<MemorySink> sink;
  std::vector<std::string> log;
  std::vector<size_t> eventsAtLine;  // events already sent when each line was written
  engine::Log::Sink previous;
  Analytics analytics;
};

TEST_F(AnalyticsTest, EachLevelEventLogsItsLineThenReportsToTheService) {
  analytics.OnLevelStart(7);
  analytics.OnLevelWin(7);
  analytics.OnLevelLoose(12);
  EXPECT_EQ(log, (std::vector<std::string>{"Level 7 Start", "Level 7 Win", "Level 12 Loose"}));
  // The first line sees 0 events, the second 1 and the third 2. If events went first, the list
  // would read 1, 2, 3.
  EXPECT_EQ(eventsAtLine, (std::vector<size_t>{0, 1, 2})) << "the log line comes before the event";
  ASSERT_EQ(sink->events.size(), 3u);
  EXPECT_EQ(sink->events[0].what, "started");
  EXPECT_EQ(sink->events[0].level, "7");
  EXPECT_TRUE(sink->events[1].completed);
  EXPECT_EQ(sink->events[1].score, 0);
  EXPECT_EQ(sink->events[1].level, "7");
  EXPECT_FALSE(sink->events[2].completed);
  EXPECT_EQ(sink->events[2].level, "12");
  EXPECT_EQ(sink->events[2].properties, 0u);
}

TEST(JsonlAnalyticsSink, AppendsOneObjectALineInTheDataDirectory) {
  // Comes before the sink, because the sink is built without a path and writes into the data
  // directory that this object sets up.
  testing::TempDataDir dir;
  AnalyticsSdk::SetSink(std::make_shared<JsonlAnalyticsSink>());
  AnalyticsSdk::GameStarted("3");
  AnalyticsSdk::GameFinished(true, 0, "3", {{"mode", "bonus"}});
  // Takes the sink out again so that it does not receive events from later tests.
  AnalyticsSdk::SetSink(nullptr);

  std::ifstream in(dir.path() / "analytics.jsonl");
  std::vector<nlohmann::json> lines;
  // Each line is parsed by itself, and parse throws on bad JSON, so a record spread over two lines
  // or two records on one line would fail here.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "game_started");
  EXPECT_EQ(lines[0]["level"], "3");
  EXPECT_TRUE(lines[0]["time"].is_string());
  EXPECT_EQ(lines[1]["event"], "game_finished");
  EXPECT_EQ(lines[1]["completed"], true);
  EXPECT_EQ(lines[1]["score"], 0);
  EXPECT_EQ(lines[1]["properties"]["mode"], "bonus");
}

TEST(JsonlAnalyticsSink, UnwritableFileDropsTheEventWithoutFailingTheGame) {
  testing::TempDataDir dir;
  // A directory where the file should be: it cannot be opened for appending.
  std::filesystem::create_directories(dir.path() / "blocked.jsonl");
  JsonlAnalyticsSink sink((dir.path() / "blocked.jsonl").string());
  ::testing::internal::CaptureStderr();
  // The call has to return normally. The only trace of the lost event is a message on stderr that
  // names the file.
  sink.GameStarted("1");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("blocked.jsonl"), std::string::npos) << err;
}

// The file's lines, each checked to be one whole JSON object.
std::vector<nlohmann::json> WholeLines(const std::filesystem::path& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  text.assign(std::istreambuf_iterator<char>(in), {});
  std::vector<nlohmann::json> lines;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    EXPECT_TRUE(j.is_object()) << "a torn line: " << line;
    lines.push_back(j);
  }
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "the file ends inside a line";
  return lines;
}

TEST(JsonlAnalyticsSink, AFullDiskLeavesWholeLinesOnlyAndATornLastLineIsCutOff) {
  testing::TempDataDir dir;
  const std::filesystem::path file = dir.path() / "events.jsonl";
  JsonlAnalyticsSink sink(file.string());
  sink.GameStarted("1");
  const auto whole = std::filesystem::file_size(file);

  // A disk with room for half an event: a child process whose files may grow no further.
  ::testing::internal::CaptureStderr();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(whole + whole / 2), static_cast<rlim_t>(whole + whole / 2)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    sink.GameFinished(true, 0, "1", {});
    sink.GameStarted("2");
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // (The message itself is cut short: the captured stderr is a file under the same limit.)
  EXPECT_NE(err.find("writing " + file.string() + " failed"), std::string::npos) << err;
  std::string text;
  EXPECT_EQ(WholeLines(file, text).size(), 1u) << text;

  // Room again: the next event is a line of its own.
  sink.GameStarted("3");
  std::vector<nlohmann::json> lines = WholeLines(file, text);
  ASSERT_EQ(lines.size(), 2u) << text;
  EXPECT_EQ(lines[1]["level"], "3");

  // A line torn by a power cut, or by a writer of old: cut off before the next event.
  std::ofstream(file, std::ios::app | std::ios::binary) << R"({"event": "game_fin)";
  sink.GameStarted("4");
  lines = WholeLines(file, text);
  ASSERT_EQ(lines.size(), 3u) << text;
  EXPECT_EQ(lines[2]["level"], "4");
}

TEST(JsonlAnalyticsSink, NothingButARegularFileIsAppendedTo) {
  testing::TempDataDir dir;
  const std::filesystem::path fifo = dir.path() / "fifo.jsonl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  JsonlAnalyticsSink sink(fifo.string());
  ::testing::internal::CaptureStderr();
  sink.GameStarted("1");  // and no wait for a reader
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("fifo.jsonl"), std::string::npos) << err;
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}

}  // namespace
}  // namespace Dravent
