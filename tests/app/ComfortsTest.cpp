// The program's pause, keys and player settings, end to end: a scripted pause in a headless run,
// its recording replayed, a broken settings file, best points across launches.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using deflect_test::FingerUpFrom;
using deflect_test::Result;
using deflect_test::Slurp;

class ComfortsTest : public deflect_test::ProgramRun {
 protected:
  ComfortsTest() : ProgramRun("deflect_comforts_") {}

  // A data folder holding level 1 as progress (and the hint already followed, unless asked).
  fs::path Level1(const std::string& name, bool hintSeen = true) {
    const fs::path data = tmp_ / name;
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << R"({"Scene": 1, "Level": 1, "Points": 0})";
    if (hintSeen) std::ofstream(data / "settings.json") << R"({"hintSeen": true})";
    return data;
  }
  fs::path Write(const std::string& name, const json& j) {
    const fs::path p = tmp_ / name;
    std::ofstream(p) << j.dump(1);
    return p;
  }
  Result Headless(const std::string& frames, const fs::path& script, const fs::path& data,
                  const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--headless", "--frames", frames, "--input", script.string(), "--data-dir",
                                     data.string(), "--assets", DEFLECT_TEST_ASSETS};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }
  static json Line(const std::string& out) { return json::parse(out.substr(0, out.find('\n'))); }
};

// Level 1 won by the recorded drags, and the same drags with a pause in the middle of the run:
// the pause comes by a key, lasts `pause` frames in which the pause and settings screens are
// tapped, and ends by another key. Every later event comes `pause` frames later.
json WithPause(const json& run, long at, long pause, const std::string& pauseKey, const std::string& resumeKey) {
  json events = json::array();
  for (const json& e : run) {
    json moved = e;
    if (e["frame"].get<long>() >= at) moved["frame"] = e["frame"].get<long>() + pause;
    events.push_back(moved);
  }
  events.push_back({{"frame", at}, {"type", "key"}, {"key", pauseKey}});
  // Settings over the pause screen, colour symbols switched, back; then a drag on the pause screen.
  const float taps[][2] = {{540, 1280}, {540, 1090}, {540, 1380}};
  long f = at + 5;
  for (const auto& t : taps) {
    events.push_back({{"frame", f}, {"type", "down"}, {"x", t[0]}, {"y", t[1]}});
    events.push_back({{"frame", f + 1}, {"type", "up"}, {"x", t[0]}, {"y", t[1]}});
    f += 4;
  }
  events.push_back({{"frame", f}, {"type", "down"}, {"x", 300}, {"y", 1500}});
  events.push_back({{"frame", f + 2}, {"type", "move"}, {"x", 800}, {"y", 1500}});
  events.push_back({{"frame", f + 3}, {"type", "up"}, {"x", 800}, {"y", 1500}});
  // The key acts at the start of its frame: the frame of the key that resumes runs again.
  events.push_back({{"frame", at + pause}, {"type", "key"}, {"key", resumeKey}});
  return events;
}

TEST_F(ComfortsTest, AScriptedPauseChangesNothingButTheFrameCountAndItsRecordingReplays) {
  const json run = json::parse(Slurp(std::string(DEFLECT_TEST_DATA) + "/scripts/level1_run.json"));
  constexpr long kFrames = 2700, kPause = 240;
  Result straight = Headless(std::to_string(kFrames), std::string(DEFLECT_TEST_DATA) + "/scripts/level1_run.json",
                             Level1("straight"));
  ASSERT_EQ(straight.code, 0) << straight.err;
  json want = Line(straight.out);
  ASSERT_EQ(want["state"], "won") << straight.out;
  want["frames"] = kFrames + kPause;
  // The three buttons tapped on the pause and settings screens click; nothing else differs.
  want["sounds"]["button"] = want["sounds"]["button"].get<int>() + 3;

  struct Case {
    const char* name;
    long at;  // about the frame of the pause, mid-run
    const char* pauseKey;
    const char* resumeKey;
  };
  const Case cases[] = {
      {"Esc and Esc, with bullets in the air", 400, "escape", "escape"},
      {"the focus lost, then P", 1200, "focus-lost", "p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long at = FingerUpFrom(run, c.at);
    const fs::path data = Level1(std::string("paused") + std::to_string(at));
    const fs::path script = Write("paused.json", WithPause(run, at, kPause, c.pauseKey, c.resumeKey));
    const fs::path record = tmp_ / "record.json";
    Result paused = Headless(std::to_string(kFrames + kPause), script, data, {"--record", record.string()});
    ASSERT_EQ(paused.code, 0) << paused.err;
    EXPECT_EQ(Line(paused.out), want) << "the pause left the run as it was";
    EXPECT_EQ(json::parse(Slurp(data / "settings.json"))["symbols"], true) << "the pause screen's settings worked";

    // Paused frames keep their numbers in the recording: the keys are in it, and it replays.
    const json recorded = json::parse(Slurp(record));
    int keys = 0;
    for (const json& e : recorded["events"]) keys += e["type"] == "key";
    EXPECT_EQ(keys, 2);
    Result replay = Headless(std::to_string(kFrames + kPause), record, Level1(std::string("replay") + std::to_string(at)));
    ASSERT_EQ(replay.code, 0) << replay.err;
    EXPECT_EQ(replay.out, paused.out);
  }
}

TEST_F(ComfortsTest, RestartsByKeyAndRefusesAnUnknownKey) {
  // R during the run: the level opens again on its start screen, with the stored points.
  const json events = {{{"frame", 90}, {"type", "down"}, {"x", 540}, {"y", 1200}},
                       {{"frame", 92}, {"type", "up"}, {"x", 540}, {"y", 1200}},
                       {{"frame", 300}, {"type", "key"}, {"key", "r"}}};
  Result r = Headless("320", Write("restart.json", events), Level1("restart"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Line(r.out)["state"], "start") << r.out;
  EXPECT_EQ(Line(r.out)["bullets"]["fired"], 0) << r.out;

  const json bad = {{{"frame", 3}, {"type", "key"}, {"key", "f13"}}};
  r = Headless("5", Write("bad.json", bad), Level1("bad"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("entry 0: field \"key\" must be one of \"escape\", \"p\", \"r\", \"focus-lost\", got \"f13\""),
            std::string::npos)
      << r.err;
}

TEST_F(ComfortsTest, ABrokenSettingsFileWarnsAndCostsNothingElse) {
  const fs::path data = Level1("broken");
  std::ofstream(data / "prefs.json") << R"({"Scene": 2, "Level": 2, "Points": 35})";
  std::ofstream(data / "settings.json") << R"({"music": tru)";
  Result r = Headless("40", std::string(DEFLECT_TAP_SCRIPT), data);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("settings file " + (data / "settings.json").string() + " is not valid JSON"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("using the default settings"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("\"scene\": 2, \"level\": 2, \"points\": 35"), std::string::npos) << r.out;
  EXPECT_EQ(Slurp(data / "settings.json"), R"({"music": tru)") << "left for a look until a setting changes";
}

TEST_F(ComfortsTest, TheBestPointsOfALevelOutliveTheProgram) {
  const fs::path data = Level1("best");
  const std::string script = std::string(DEFLECT_TEST_DATA) + "/scripts/level1_run.json";
  Result won = Headless("2700", script, data);
  ASSERT_EQ(won.code, 0) << won.err;
  const json prefs = json::parse(Slurp(data / "prefs.json"));
  EXPECT_EQ(prefs["Best1"], Line(won.out)["points"]);
  EXPECT_EQ(prefs["Level"], 1) << "the progress keys are the continue button's alone";

  // A later launch that does worse keeps the best.
  std::ofstream(data / "prefs.json") << R"({"Scene": 1, "Level": 1, "Points": 0, "Best1": 500})";
  ASSERT_EQ(Headless("2700", script, data).code, 0);
  EXPECT_EQ(json::parse(Slurp(data / "prefs.json"))["Best1"], 500);
}

}  // namespace
