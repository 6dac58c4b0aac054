/*
 * Checks where a log line ends up: in the installed sink if there is one, otherwise in the engine
 * diagnostics, which print to stderr when nothing has replaced their own sink. Both sinks are
 * global, so each test saves the one it replaces and puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Diagnostics.h"
#include "engine/save/Log.h"

namespace engine {
namespace {

TEST(Log, ASinkReceivesEveryLineWithItsLevel) {
  std::vector<std::pair<Log::Level, std::string>> lines;
  // The view is copied into a string because the lines are looked at after the call that delivered
  // them.
  Log::Sink before = Log::SetSink([&](Log::Level l, std::string_view t) { lines.emplace_back(l, std::string(t)); });
  int diagnosed = 0;  // a line taken by the sink goes nowhere else
  DiagnosticSink engineBefore = SetDiagnosticSink([&](const Diagnostic&) { ++diagnosed; });
  Log::Info("Level 3 Start");
  Log::Warning("careful");
  Log::Error("broken");
  SetDiagnosticSink(engineBefore);
  EXPECT_EQ(diagnosed, 0);
  // Restored before the ASSERT below, which may return early and would leave a global sink
  // pointing at this test's dead locals.
  Log::Sink mine = Log::SetSink(before);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::make_pair(Log::Level::Info, std::string("Level 3 Start")));
  EXPECT_EQ(lines[1], std::make_pair(Log::Level::Warning, std::string("careful")));
  EXPECT_EQ(lines[2], std::make_pair(Log::Level::Error, std::string("broken")));
  EXPECT_TRUE(static_cast<bool>(mine)) << "SetSink hands back the sink it replaces";
}

TEST(Log, WithoutASinkLinesGoToStderrWithTheirLevel) {
  Log::Sink before = Log::SetSink(nullptr);
  testing::internal::CaptureStderr();
  Log::Info("Level 1 Win");
  Log::Warning("disk full");
  std::string err = testing::internal::GetCapturedStderr();
  Log::SetSink(before);
  // The level prefix and line end are added on the way to stderr; the next test sees the bare
  // message with its level beside it.
  EXPECT_EQ(err, "info: Level 1 Win\nwarning: disk full\n");
}

TEST(Log, WithoutASinkLinesGoThroughTheEngineDiagnostics) {
  Log::Sink before = Log::SetSink(nullptr);
  std::vector<std::pair<DiagLevel, std::string>> seen;
  DiagnosticSink engineBefore =
      SetDiagnosticSink([&](const Diagnostic& d) { seen.emplace_back(d.level, std::string(d.message)); });
  Log::Warning("preferences not saved: disk full");
  Log::Info("Level 2 Start");
  SetDiagnosticSink(engineBefore);
  Log::SetSink(before);
  EXPECT_EQ(seen, (std::vector<std::pair<DiagLevel, std::string>>{
                      {DiagLevel::Warning, "preferences not saved: disk full"}, {DiagLevel::Info, "Level 2 Start"}}));
}

}  // namespace
}  // namespace engine
