// The frame model through the program: simulation frames of 1/60 s whatever the display does, the
// pointer taken at drawn frames, and a run's events kept at the frames they went in at.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using deflect_test::Result;
using deflect_test::Slurp;
using nlohmann::json;

class FramesTest : public deflect_test::ProgramRun {
 protected:
  FramesTest() : ProgramRun("deflect_frames_") {}

  // A fresh data folder.
  fs::path Data() {
    const fs::path data = tmp_ / ("data" + std::to_string(++runs_));
    fs::create_directories(data);
    return data;
  }
  Result Headless(std::vector<std::string> args) {
    args.insert(args.begin(), "--headless");
    args.insert(args.end(), {"--data-dir", Data().string(), "--assets", DEFLECT_TEST_ASSETS});
    return Run(args);
  }
  static json Line(const std::string& out) { return json::parse(out.substr(0, out.find('\n'))); }
  int runs_ = 0;
};

// The bot on a 30 Hz display looks at every other frame, and its finger is read at the drawn
// frames only: the first drawn frame runs frame 0, each later one two frames from an odd one.
// What it did replays to the same line on displays of every rate, and with the old model's
// frame of 1/60 s.
TEST_F(FramesTest, ABotRunOnASlowDisplayTakesItsPointerAtDrawnFramesAndReplaysAtAnyRate) {
  const fs::path file = tmp_ / "run.json";
  Result bot = Headless({"--autoplay", "--scene", "2", "--display-hz", "30", "--record", file.string()});
  ASSERT_EQ(bot.code, 0) << bot.out << bot.err;
  ASSERT_EQ(Line(bot.out)["state"], "won") << bot.out;
  const json events = json::parse(Slurp(file))["events"];
  ASSERT_GT(events.size(), 20u);
  for (const json& e : events) {
    const long f = e["frame"];
    EXPECT_TRUE(f % 2 == 1) << "an event at frame " << f << ", which no drawn frame starts";
  }

  const std::string frames = std::to_string(Line(bot.out)["frames"].get<long>());
  for (const std::vector<std::string> pace : {std::vector<std::string>{"--display-hz", "30"},
                                              {"--display-hz", "60"},
                                              {"--display-hz", "90"},
                                              {"--display-hz", "144"},
                                              {"--dt", "0.016666666666666666"}}) {
    SCOPED_TRACE(pace[0] + " " + pace[1]);
    std::vector<std::string> args = {"--frames", frames, "--scene", "2", "--input", file.string()};
    args.insert(args.end(), pace.begin(), pace.end());
    Result r = Headless(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, bot.out);
  }
}

}  // namespace
