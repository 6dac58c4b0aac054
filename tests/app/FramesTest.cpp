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
using deflect_test::FingerUpFrom;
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
  for (const std::vector<std::string>& pace : {std::vector<std::string>{"--display-hz", "30"},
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

// A line without the keys that tell how the level was reached: the program's frame count and the
// points carried in from the levels before.
json LevelRun(json line) {
  line.erase("frames");
  line.erase("points");
  return line;
}

// The bot plays level 2 the same however it got there: opened by --scene, stored as progress and
// opened by the loader, reached by continue from level 1, and restarted part way through.
TEST_F(FramesTest, TheWayIntoALevelChangesNothingOfItsRun) {
  const fs::path file = tmp_ / "stored.json";
  Result stored = Headless({"--autoplay", "--levels", "2-2", "--seed", "3", "--record", file.string()});
  ASSERT_EQ(stored.code, 0) << stored.out << stored.err;
  const json want = Line(stored.out);
  ASSERT_EQ(want["state"], "won") << stored.out;
  EXPECT_EQ(want["level_frames"].get<long>() + 1, want["frames"].get<long>()) << "the loader's one frame before it";
  EXPECT_EQ(want["level_points"], want["points"]);

  Result scene = Headless({"--autoplay", "--scene", "2", "--seed", "3"});
  ASSERT_EQ(scene.code, 0) << scene.err;
  EXPECT_EQ(LevelRun(Line(scene.out)), LevelRun(want)) << "--scene";

  Result chain = Headless({"--autoplay", "--levels", "1-2", "--seed", "3"});
  ASSERT_EQ(chain.code, 0) << chain.err;
  const std::string second = chain.out.substr(chain.out.find('\n') + 1);
  EXPECT_EQ(LevelRun(Line(second)), LevelRun(want)) << "continue";
  EXPECT_GT(Line(second)["points"].get<int>(), want["points"].get<int>()) << "the first level's points carried in";

  const long at = FingerUpFrom(json::parse(Slurp(file))["events"], 600);
  const fs::path restart = tmp_ / "restart.json";
  std::ofstream(restart) << json::array({{{"frame", at}, {"type", "key"}, {"key", "r"}}}).dump();
  Result retried = Headless({"--autoplay", "--levels", "2-2", "--seed", "3", "--input", restart.string()});
  ASSERT_EQ(retried.code, 0) << retried.err;
  EXPECT_EQ(LevelRun(Line(retried.out)), LevelRun(want)) << "restarted at frame " << at;
  EXPECT_GT(Line(retried.out)["frames"].get<long>(), want["frames"].get<long>() + 500);
}

// The same pointer input from a level's first frame plays the level alike when the level was
// lost once and retried from the lose screen: the recorded run of the level opened directly, put
// after a start tap, a loss and the retry button.
TEST_F(FramesTest, ARetriedLevelPlaysTheSameInputAsTheFirstTry) {
  const fs::path file = tmp_ / "run.json";
  Result first = Headless({"--autoplay", "--scene", "2", "--seed", "5", "--record", file.string()});
  ASSERT_EQ(first.code, 0) << first.err;
  const json want = Line(first.out);

  // Tapped to start and left alone, the runner is shot down; the lose screen's retry opens the level again.
  json events = {{{"frame", 30}, {"type", "down"}, {"x", 540}, {"y", 1200}},
                 {{"frame", 32}, {"type", "up"}, {"x", 540}, {"y", 1200}},
                 {{"frame", 1500}, {"type", "down"}, {"x", 540}, {"y", 1520}},
                 {{"frame", 1502}, {"type", "up"}, {"x", 540}, {"y", 1520}}};
  const fs::path lose = tmp_ / "lose.json";
  std::ofstream(lose) << events.dump();
  Result lost = Headless({"--frames", "1600", "--scene", "2", "--input", lose.string()});
  ASSERT_EQ(lost.code, 0) << lost.err;
  ASSERT_EQ(Line(lost.out)["state"], "start") << lost.out;
  const long retriedAt = Line(lost.out)["frames"].get<long>() - Line(lost.out)["level_frames"].get<long>();
  ASSERT_GT(retriedAt, 1502);

  const json recorded = json::parse(Slurp(file));
  for (json e : recorded["events"]) {
    e["frame"] = e["frame"].get<long>() + retriedAt;
    events.push_back(e);
  }
  const fs::path both = tmp_ / "both.json";
  std::ofstream(both) << events.dump();
  Result retried = Headless({"--frames", std::to_string(retriedAt + want["frames"].get<long>()), "--scene", "2",
                             "--input", both.string()});
  ASSERT_EQ(retried.code, 0) << retried.err;
  json got = Line(retried.out);
  EXPECT_EQ(got["frames"].get<long>(), retriedAt + want["frames"].get<long>());
  EXPECT_EQ(LevelRun(got), LevelRun(want));
}

}  // namespace
