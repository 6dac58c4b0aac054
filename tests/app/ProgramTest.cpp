#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Screenshots are read back to compare their pixels.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "ProgramRun.h"
#include "game/bot/Person.h"

namespace {

namespace fs = std::filesystem;

using deflect_test::Quote;
using deflect_test::Result;
using deflect_test::Slurp;

class ProgramTest : public deflect_test::ProgramRun {
 protected:
  ProgramTest() : ProgramRun("deflect_app_") {}

  static std::string Fixture(const char* name) { return std::string(DEFLECT_TEST_DATA) + "/" + name; }
};

TEST_F(ProgramTest, HeadlessRunsSimulationFramesAsTheDisplayAsksOrFramesOfTheOldLength) {
  Result r = Run({"--headless", "--frames", "120", "--assets", Fixture("good")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("120 frames, 2 s of game time, 100 physics steps, scene 'Start'"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("\"frames\": 120"), std::string::npos) << r.out;

  // The old model: each frame is one of --dt seconds.
  r = Run({"--headless", "--frames", "50", "--dt", "0.1", "--seed", "99", "--assets", Fixture("good")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("50 frames, 5 s of game time, 250 physics steps, scene 'Start', 50 drawn frames\n"),
            std::string::npos)
      << r.err;

  // A slower display draws fewer frames of the same game: the first runs one frame, each later one
  // two; a faster one draws some frames twice.
  r = Run({"--headless", "--frames", "120", "--display-hz", "30", "--assets", Fixture("good")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("120 frames, 2 s of game time, 100 physics steps, scene 'Start', 61 drawn frames at 30 Hz"),
            std::string::npos)
      << r.err;
  r = Run({"--headless", "--frames", "120", "--display-hz", "144", "--assets", Fixture("good")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("120 frames, 2 s of game time, 100 physics steps, scene 'Start', 287 drawn frames at 144 Hz"),
            std::string::npos)
      << r.err;

  r = Run({"--headless", "--frames", "0", "--assets", Fixture("good")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("0 frames"), std::string::npos) << r.err;
}

// The speed of a headless run goes to stderr beside the clock, never into the compared line: the
// frames per second of CPU time, and the same as a multiple of the game time those frames play.
TEST_F(ProgramTest, HeadlessRunsPrintTheirSpeedOnStderr) {
  for (const char* dt : {"0.1", "0.0166666666666667"}) {
    SCOPED_TRACE(dt);
    Result r = Run({"--headless", "--frames", "600", "--dt", dt, "--assets", Fixture("good")});
    ASSERT_EQ(r.code, 0) << r.err;
    std::smatch m;
    const std::regex speed(R"(deflect: 600 frames in ([0-9.e+-]+) s of CPU time: ([0-9]+) frames/s, ([0-9.]+) times real time \(([0-9.e+-]+) s wall\))");
    ASSERT_TRUE(std::regex_search(r.err, m, speed)) << r.err;
    const double perSecond = std::stod(m[2]), realTime = std::stod(m[3]);
    EXPECT_GT(perSecond, 0);
    EXPECT_NEAR(realTime, perSecond * std::stod(dt), 0.05 + 0.5 * std::stod(dt));
    EXPECT_EQ(r.out.find("frames/s"), std::string::npos) << r.out;
  }
}

TEST_F(ProgramTest, WrongFlagsExitWithTwoAndSayWhich) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  const Case table[] = {
      {{"--headless", "--frames", "-1"}, "--frames"},
      {{"--headless", "--frames", "x"}, "--frames"},
      {{"--headless", "--frames", "5", "--dt", "0"}, "--dt"},
      {{"--headless", "--frames", "5", "--dt", "2"}, "--dt"},
      {{"--headless", "--frames", "5", "--dt", "1e-300"}, "--dt"},
      {{"--headless", "--frames", "5", "--dt", "1e400"}, "--dt"},
      {{"--headless", "--frames", "5", "--nonsense"}, "--nonsense"},
      {{"--headless", "--frames", "5", "--assets", "/nonexistent/assets"}, "--assets"},
      {{"--headless", "--autoplay", "--levels", "3-1"}, "--levels"},
      {{"--headless", "--autoplay", "--levels", "x"}, "--levels"},
      {{"--headless", "--autoplay", "--levels", "0-2"}, "--levels"},
      {{"--autoplay", "--levels", "1-2"}, "--levels"},
      {{"--headless", "--autoplay", "--record", "."}, "--record"},
      {{"--headless", "--autoplay", "--record", "/nonexistent/dir/run.json"}, "--record"},
      {{"--headless", "--frames", "5", "--scene", "0"}, "scene 0 is the loader"},
      {{"--headless", "--frames", "5", "--scene", "999"}, "--scene 999"},
      {{"--headless", "--frames", "5", "--scene", "scenes/NoSuchLevel.json"}, "NoSuchLevel.json"},
      {{"--headless", "--frames", "5", "--scene", Fixture("good") + "/scenes/Start.json"}, "outside the assets folder"},
      {{"--headless", "--autoplay", "--levels", "1-2", "--scene", "1"}, "--levels"},
      {{"--headless", "--frames", "5", "--watch"}, "--watch"},
      {{"--headless", "--frames", "5", "--display-hz", "0"}, "--display-hz"},
      {{"--headless", "--frames", "5", "--display-hz", "1001"}, "--display-hz"},
      {{"--headless", "--frames", "5", "--display-hz", "fast"}, "--display-hz"},
      {{"--headless", "--frames", "5", "--dt", "0.02", "--display-hz", "30"}, "cannot go with --dt"},
      {{"--frames", "5", "--display-hz", "30"}, "--display-hz is for headless runs"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.args.back());
    Result r = Run(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  Result help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

// A level with mistakes behind a good loader: the run stops with 1 and the mistakes, however it
// was started, rather than idling on the loader.
TEST_F(ProgramTest, ALevelThatCannotLoadStopsTheRunWithItsMistakes) {
  const std::string assets = Fixture("broken_level");
  const std::vector<std::string> runs[] = {
      {"--headless", "--frames", "30", "--assets", assets},
      {"--headless", "--autoplay", "--assets", assets},
      {"--headless", "--frames", "30", "--scene", "1", "--assets", assets},
      {"--frames", "5", "--size", "90x160", "--screenshot", (tmp_ / "shot.png").string(), "--assets", assets},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[1]);
    Result r = Run(args, /*draws=*/args[0] != "--headless");
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("scenes/Level.json: /Turret"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("NoSuchTurret"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("\"frames\""), std::string::npos) << "no summary of a level that never ran: " << r.out;
  }
  // An author watching the level keeps the window, with the mistakes shown, until they are mended.
  Result watched = Run({"--watch", "--scene", "1", "--frames", "5", "--size", "90x160", "--screenshot",
                        (tmp_ / "shot.png").string(), "--assets", assets},
                       /*draws=*/true);
  EXPECT_EQ(watched.code, 0) << watched.err;
  EXPECT_NE(watched.err.find("NoSuchTurret"), std::string::npos) << watched.err;
  EXPECT_NE(watched.err.find("--watch: scenes/Level.json has 1 mistake(s)"), std::string::npos) << watched.err;
}

// --scene skips the loader and the stored progress: the prefs file keeps its bytes and nothing
// else appears in the data folder, even when the run wins and presses continue.
TEST_F(ProgramTest, TheSceneFlagOpensASceneAndLeavesStoredProgressAlone) {
  const fs::path data = tmp_ / "data";
  fs::create_directories(data);
  const std::string stored = R"({"Scene": 5, "Level": 7, "Points": 30})";
  std::ofstream(data / "prefs.json") << stored;
  const std::vector<std::string> common = {"--data-dir", data.string(), "--assets", DEFLECT_TEST_ASSETS};
  auto run = [&](std::vector<std::string> args, bool draws = false) {
    args.insert(args.end(), common.begin(), common.end());
    return Run(args, draws);
  };
  struct Case {
    std::string scene;
    const char* line;
  };
  const Case table[] = {
      {"2", "\"scene\": 2, \"level\": 2, \"points\": 0"},
      {"scenes/Level3.json", "\"scene\": 3, \"level\": 3"},
      {"./scenes//Level3.json", "\"scene\": 3, \"level\": 3"},
      {std::string(DEFLECT_TEST_ASSETS) + "/scenes/Level4.json", "\"scene\": 4, \"level\": 4"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.scene);
    Result r = run({"--headless", "--frames", "60", "--scene", c.scene});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"state\": \"start\""), std::string::npos) << r.out;
  }
  // Level 1 won and continued: the game goes on to scene 2 as the build would, storing nothing.
  Result won = run({"--headless", "--frames", "2800", "--scene", "1", "--input",
                    std::string(DEFLECT_TEST_DATA) + "/scripts/level1_run.json"});
  ASSERT_EQ(won.code, 0) << won.err;
  EXPECT_NE(won.err.find("Level 1 Win"), std::string::npos) << won.err;
  EXPECT_NE(won.out.find("\"scene\": 2, \"level\": 2, \"points\": 95"), std::string::npos) << won.out;
  // In a window too.
  Result shot = run({"--frames", "3", "--size", "90x160", "--screenshot", (tmp_ / "shot.png").string(), "--scene", "2"},
                    /*draws=*/true);
  ASSERT_EQ(shot.code, 0) << shot.err;
  EXPECT_NE(shot.err.find("Level 2 Start"), std::string::npos) << shot.err;

  EXPECT_EQ(Slurp(data / "prefs.json"), stored);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(data)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"prefs.json"}) << "no analytics, no set-aside prefs";
}

TEST_F(ProgramTest, AnInputScriptIsReadAndABrokenOneIsRefused) {
  fs::path good = tmp_ / "taps.json";
  std::ofstream(good) << R"([{"frame": 1, "type": "down", "x": 540, "y": 960}, {"frame": 3, "type": "up", "x": 540, "y": 960}])";
  Result r = Run({"--headless", "--frames", "5", "--input", good.string(), "--assets", Fixture("good")});
  EXPECT_EQ(r.code, 0) << r.err;

  fs::path bad = tmp_ / "bad.json";
  std::ofstream(bad) << R"([{"frame": -2, "type": "down", "x": 1, "y": 1}])";
  r = Run({"--headless", "--frames", "5", "--input", bad.string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("--input"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(bad.string()), std::string::npos) << r.err;
  r = Run({"--headless", "--frames", "5", "--input", (tmp_ / "missing.json").string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("missing.json"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, AFolderWhereAFileShouldBeIsNamedNeverAnAbort) {
  // --input naming a folder.
  fs::create_directory(tmp_ / "taps");
  Result r = Run({"--headless", "--frames", "5", "--input", (tmp_ / "taps").string(), "--assets", Fixture("good")});
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find((tmp_ / "taps").string() + ": cannot open the input script: is a folder"), std::string::npos)
      << r.err;

  // An assets folder whose layer file is a folder: the run stops with the file named.
  const fs::path assets = tmp_ / "assets";
  fs::copy(Fixture("good"), assets, fs::copy_options::recursive);
  fs::create_directory(assets / "layers.json");
  r = Run({"--headless", "--frames", "5", "--assets", assets.string()});
  EXPECT_NE(r.code, 0);
  EXPECT_LT(r.code, 128) << "killed by a signal";
  EXPECT_NE(r.err.find("layers.json: cannot open the layer file: is a folder"), std::string::npos) << r.err;
  r = Run({"--check-scenes", assets.string()});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("layers.json: cannot open the layer file: is a folder"), std::string::npos) << r.out;
  fs::remove(assets / "layers.json");

  // A scene whose template is "." (the assets folder itself).
  std::ofstream(assets / "scenes" / "Dot.json") << R"({"name": "S", "objects": [{"template": "."}]})";
  r = Run({"--check-scenes", assets.string()});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("scenes/Dot.json: /#0: field 'template': cannot open the file '.'"), std::string::npos) << r.out;
  fs::remove(assets / "scenes" / "Dot.json");

  // build.json a folder: the check says so, and the game does not start.
  fs::remove(assets / "build.json");
  fs::create_directory(assets / "build.json");
  r = Run({"--check-scenes", assets.string()});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("build.json: is not a regular file"), std::string::npos) << r.out;
  r = Run({"--headless", "--frames", "5", "--assets", assets.string()});
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("build.json"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, ABrokenSceneStopsTheRunAndTheCheckNamesIt) {
  Result r = Run({"--headless", "--frames", "5", "--assets", Fixture("broken")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Broken.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("NoSuchBehaviour"), std::string::npos) << r.err;

  r = Run({"--check-scenes", Fixture("broken")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE((r.out + r.err).find("NoSuchBehaviour"), std::string::npos) << r.out << r.err;
  r = Run({"--check-scenes", Fixture("good")});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  r = Run({"--check-scenes", "--assets", Fixture("good")});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST_F(ProgramTest, TheDataDirFlagIsWhereProgressWouldGo) {
  // The headless loop with no game writes nothing; the flag must still be taken
  // without creating anything until something is saved.
  fs::path data = tmp_ / "data";
  Result r = Run({"--headless", "--frames", "3", "--data-dir", data.string(), "--assets", Fixture("good")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(fs::exists(data));
  EXPECT_FALSE(fs::exists(tmp_ / "xdg"));
}

TEST_F(ProgramTest, AWindowedRunDrawsAndSavesAScreenshot) {
  fs::path png = tmp_ / "shot.png";
  Result r = Run({"--frames", "3", "--size", "90x160", "--screenshot", png.string(), "--assets", Fixture("good")},
                 /*draws=*/true);
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(fs::exists(png));
  std::string bytes = Slurp(png);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

// The game as shipped: the project's own build list, scenes and templates.
TEST_F(ProgramTest, TheProjectsScenesAllLoad) {
  Result r = Run({"--check-scenes", DEFLECT_TEST_ASSETS});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
}

// The level printed in docs/scenes.md is the file in assets, checks clean and is won by the bot,
// so the guide's example cannot rot.
TEST_F(ProgramTest, TheGuidesExampleLevelIsTheFileAndItPlays) {
  const std::string guide = Slurp(DEFLECT_AUTHOR_GUIDE);
  const std::string marker = "<!-- the file assets/scenes/examples/ExampleLevel.json -->";
  const size_t at = guide.find(marker);
  ASSERT_NE(at, std::string::npos) << "the guide prints the example after " << marker;
  const size_t open = guide.find("```json\n", at);
  const size_t close = guide.find("\n```", open + 8);
  ASSERT_TRUE(open != std::string::npos && close != std::string::npos);
  const std::string file = std::string(DEFLECT_TEST_ASSETS) + "/scenes/examples/ExampleLevel.json";
  EXPECT_EQ(nlohmann::json::parse(guide.substr(open + 8, close - open - 8)), nlohmann::json::parse(Slurp(file)))
      << "the guide's copy of the example level differs from the file";

  Result check = Run({"--check-scenes", std::string(DEFLECT_TEST_ASSETS) + "/scenes/examples"});
  EXPECT_EQ(check.code, 0) << check.out << check.err;
  Result played = Run({"--headless", "--autoplay", "--scene", "scenes/examples/ExampleLevel.json", "--assets",
                       DEFLECT_TEST_ASSETS});
  ASSERT_EQ(played.code, 0) << played.out << played.err;
  EXPECT_NE(played.out.find("\"state\": \"won\""), std::string::npos) << played.out;
}

TEST_F(ProgramTest, ATapStartsTheFirstLevelOnAFreshSave) {
  fs::path data = tmp_ / "data";
  Result r = Run({"--headless", "--frames", "160", "--input", DEFLECT_TAP_SCRIPT, "--data-dir", data.string(),
                  "--assets", DEFLECT_TEST_ASSETS});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"scene\": 1, \"level\": 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"state\": \"running\""), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("Level 1 Start"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(data / "analytics.jsonl"));
}

TEST_F(ProgramTest, AStoredLevelOpensOnItsStartScreen) {
  fs::path data = tmp_ / "data";
  fs::create_directories(data);
  std::ofstream(data / "prefs.json") << R"({"Scene": 2, "Level": 7, "Points": 0})";
  Result r = Run({"--headless", "--frames", "60", "--data-dir", data.string(), "--assets", DEFLECT_TEST_ASSETS});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"scene\": 2, \"level\": 7"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"state\": \"start\""), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("Level 7 Start"), std::string::npos) << r.err;
}

// Whether some process holds the data folder's lock; asks without taking it, so that asking
// cannot turn a starting copy away.
bool FolderHeld(const fs::path& data) {
  int fd = ::open((data / "prefs.lock").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

TEST_F(ProgramTest, ASecondCopyOnOneDataFolderPlaysWithoutSavingAndAKilledFirstLeavesNoLock) {
  fs::path data = tmp_ / "data";
  fs::create_directories(data);
  std::ofstream(data / "prefs.json") << R"({"Scene": 2, "Level": 2, "Points": 30})";
  const std::string before = Slurp(data / "prefs.json");
  // The first copy waits on its start screen for as long as the test needs it.
  pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("XDG_DATA_HOME", (tmp_ / "xdg").c_str(), 1);
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
    ::execl(DEFLECT_BINARY, DEFLECT_BINARY, "--headless", "--frames", "1000000000", "--data-dir", data.c_str(),
            "--assets", DEFLECT_TEST_ASSETS, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // A failed expectation below must not leave the first copy running.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0 && ::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
    }
  } reaper{first};
  // Bounded, and only a wait: a loaded machine may take a while to start the program.
  for (int i = 0; i < 600 && !FolderHeld(data); ++i) ::usleep(50 * 1000);
  ASSERT_TRUE(FolderHeld(data)) << "the first copy never took the folder";

  // Without the lock the second copy would store level 1 over the first copy's level 2.
  Result second = Run({"--headless", "--autoplay", "--levels", "1-1", "--data-dir", data.string(), "--assets",
                       DEFLECT_TEST_ASSETS});
  EXPECT_EQ(second.code, 0) << second.err;
  EXPECT_NE(second.err.find("another running copy of the game is using the data folder " + data.string()),
            std::string::npos)
      << second.err;
  EXPECT_NE(second.out.find("\"level\": 1, "), std::string::npos) << "it plays on: " << second.out;
  EXPECT_EQ(Slurp(data / "prefs.json"), before);

  ::kill(first, SIGKILL);
  int status = 0;
  ::waitpid(first, &status, 0);
  reaper.pid = 0;
  ASSERT_TRUE(WIFSIGNALED(status));
  Result third = Run({"--headless", "--autoplay", "--levels", "3-3", "--data-dir", data.string(), "--assets",
                      DEFLECT_TEST_ASSETS});
  EXPECT_EQ(third.code, 0) << third.err;
  EXPECT_EQ(third.err.find("another running copy"), std::string::npos) << third.err;
  EXPECT_GE(nlohmann::json::parse(Slurp(data / "prefs.json"))["Level"].get<int>(), 3);
}

// The first two levels through the program, with nothing but pointer input: left alone after
// the start tap the runner is shot down; the recorded drags and taps of a player return bullets
// of the matching colours, break turrets and every wall, throw the three shields of the bonus
// game and reach the win screen.
TEST_F(ProgramTest, TheLevelsAreLostAloneAndWonWithTheRightDrags) {
  struct Case {
    std::string script;
    int scene;  // stored as progress before the run
    const char* frames;
    std::vector<std::string> expected;
  };
  const std::string scripts = std::string(DEFLECT_TEST_DATA) + "/scripts/";
  const Case cases[] = {
      {DEFLECT_TAP_SCRIPT, 1, "1500", {"\"state\": \"lost\""}},
      // Level 1: three of its turrets, the red one in the road among them (15 each), its one wall
      // (10), and three bonus targets (25, 10 and 5).
      {scripts + "level1_run.json", 1, "2700",
       {"\"state\": \"won\"", "\"points\": 95", "\"walls\": {\"total\": 1, \"broken\": 1}", "\"shields_thrown\": 3",
        "\"bonus_points\": 40"}},
      // Level 2: two turrets (15 each), the staged and the brick wall (10 each), the toll before
      // the finish (10), which takes a shield: two are left to throw, for two bonus targets (25
      // and 5). The gate is opened by its switch, which breaks no wall; the turrets beside the
      // road are passed, not broken.
      {scripts + "level2_run.json", 2, "2510",
       {"\"scene\": 2", "\"state\": \"won\"", "\"points\": 90", "\"bonus_points\": 30",
        "\"walls\": {\"total\": 4, \"broken\": 2}", "\"shields_thrown\": 2", "\"turrets\": {\"total\": 10, \"broken\": 2}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const fs::path data = tmp_ / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << "{\"Scene\": " << c.scene << ", \"Level\": " << c.scene << ", \"Points\": 0}";
    Result r = Run({"--headless", "--frames", c.frames, "--input", c.script, "--data-dir", data.string(), "--assets",
                    DEFLECT_TEST_ASSETS});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const std::string& e : c.expected) EXPECT_NE(r.out.find(e), std::string::npos) << e << " in " << r.out;
    const bool lost = c.expected[0] == "\"state\": \"lost\"";
    EXPECT_EQ(r.out.find(lost ? "\"hit_runner\": 0" : "\"returned\": 0"), std::string::npos) << r.out;
  }
}

// What the outcome screens' buttons keep: continue stores the next level with the points, all
// three together, and the next launch opens it; retry reloads the same level with the stored
// points and reports the loss once.
TEST_F(ProgramTest, ContinueStoresTheNextLevelAndRetryReloadsTheSameOne) {
  const std::string scripts = std::string(DEFLECT_TEST_DATA) + "/scripts/";
  const fs::path data = tmp_ / "data";
  const std::vector<std::string> common = {"--headless", "--data-dir", data.string(), "--assets", DEFLECT_TEST_ASSETS};
  auto run = [&](const std::string& frames, const std::string& script) {
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--frames", frames});
    if (!script.empty()) args.insert(args.end(), {"--input", scripts + script});
    return Run(args);
  };

  Result won = run("2800", "level1_run.json");
  ASSERT_EQ(won.code, 0) << won.err;
  EXPECT_NE(won.err.find("Level 1 Win"), std::string::npos) << won.err;
  const std::string prefs = Slurp(data / "prefs.json");
  for (const char* kv : {"\"Scene\": 2", "\"Level\": 2", "\"Points\": 95", "\"Best1\": 95"})
    EXPECT_NE(prefs.find(kv), std::string::npos) << kv << " in " << prefs;
  Result next = run("60", "");
  ASSERT_EQ(next.code, 0) << next.err;
  EXPECT_NE(next.out.find("\"scene\": 2, \"level\": 2, \"points\": 95"), std::string::npos) << next.out;

  fs::remove_all(data);
  Result retried = run("1460", "level1_die_restart.json");
  ASSERT_EQ(retried.code, 0) << retried.err;
  EXPECT_NE(retried.out.find("\"scene\": 1, \"level\": 1, \"points\": 0, \"hp\": 3, \"state\": \"start\""),
            std::string::npos)
      << retried.out;
  const std::string analytics = Slurp(data / "analytics.jsonl");
  size_t losses = 0;
  for (size_t at = analytics.find("\"completed\":false"); at != std::string::npos;
       at = analytics.find("\"completed\":false", at + 1))
    ++losses;
  EXPECT_EQ(losses, 1u) << analytics;
  EXPECT_NE(retried.err.find("Level 1 Loose"), std::string::npos) << retried.err;
}

// The bot through the real program: a level is played from its start screen to its win screen
// with pointer events alone.
class BotTest : public ProgramTest {
 protected:
  fs::path Stored(int level) {
    const fs::path data = tmp_ / ("data" + std::to_string(++runs_));
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << "{\"Scene\": " << level << ", \"Level\": " << level << ", \"Points\": 0}";
    return data;
  }
  Result Play(int level, const std::string& seed, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--headless", "--autoplay", "--seed", seed, "--data-dir", Stored(level).string(),
                                     "--assets", DEFLECT_TEST_ASSETS};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }
  static nlohmann::json Line(const std::string& out) { return nlohmann::json::parse(out.substr(0, out.find('\n'))); }
  int runs_ = 0;
};

// The line without its last key, "sounds", for lines recorded before the summary had it.
std::string WithoutSounds(const std::string& out) {
  const size_t at = out.find(", \"sounds\": {");
  if (at == std::string::npos) return out;
  return out.substr(0, at) + out.substr(out.find('}', at) + 1);
}

// What the summary says the player would have heard, against what the same line says the run did.
void ExpectTheSoundsOfTheRun(const nlohmann::json& line) {
  SCOPED_TRACE(line.dump());
  ASSERT_TRUE(line.contains("sounds"));
  const nlohmann::json& s = line["sounds"];
  EXPECT_EQ(s["shot"], line["bullets"]["fired"]);
  EXPECT_EQ(s["return"], line["bullets"]["returned"]);  // a bullet sent back twice sounds once, as it counts once
  EXPECT_EQ(s["hit_runner"], line["bullets"]["hit_runner"]);
  EXPECT_EQ(s["turret_broken"], line["turrets"]["broken"]);
  EXPECT_EQ(s["wall_broken"], line["walls"]["broken"]);
  EXPECT_GE(s["piece"].get<int>(), s["turret_broken"].get<int>() + s["wall_broken"].get<int>());  // each break ends hits
  EXPECT_EQ(s["throw"], line["shields_thrown"]);
  const std::string state = line["state"];
  EXPECT_EQ(s["finish"], state == "won" || state == "bonus" ? 1 : 0);
  EXPECT_EQ(s["win"], state == "won" ? 1 : 0);
  EXPECT_EQ(s["loss"], state == "lost" ? 1 : 0);
}

// A scripted run lost (the start tap alone) and one won: the sounds are what each run did.
TEST_F(BotTest, TheSummarysSoundsAreWhatTheScriptedRunDid) {
  const std::string scripts = std::string(DEFLECT_TEST_DATA) + "/scripts/";
  struct Case {
    std::string script;
    const char* frames;
    const char* state;
  };
  for (const Case& c : {Case{DEFLECT_TAP_SCRIPT, "1500", "lost"}, Case{scripts + "level1_run.json", "2700", "won"}}) {
    SCOPED_TRACE(c.script);
    Result r = Run({"--headless", "--frames", c.frames, "--input", c.script, "--data-dir", Stored(1).string(),
                    "--assets", DEFLECT_TEST_ASSETS});
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json line = Line(r.out);
    ASSERT_EQ(line["state"], c.state);
    EXPECT_GT(line["sounds"]["shot"].get<int>(), 0);
    ExpectTheSoundsOfTheRun(line);
  }
}

TEST_F(BotTest, WinsTheFirstTwoLevelsOnEverySeed) {
  for (int level : {1, 2})
    for (int seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
      Result r = Play(level, std::to_string(seed));
      ASSERT_EQ(r.code, 0) << r.out << r.err;
      const nlohmann::json line = Line(r.out);
      EXPECT_EQ(line["state"], "won");
      EXPECT_EQ(line["level"], level);
      EXPECT_GT(line["hp"].get<int>(), 0);
      EXPECT_GT(line["bullets"]["returned"].get<int>(), 0);
      // The first level's one wall; the second level's staged and brick walls (its gate drops,
      // breaking none).
      EXPECT_EQ(line["walls"]["broken"].get<int>(), level == 1 ? 1 : 2);
      EXPECT_GE(line["shields_thrown"].get<int>(), 2);
    }
}

TEST_F(BotTest, PlaysLevelsInTurnWithOneLinePerLevel) {
  const fs::path data = tmp_ / "fresh";
  Result r = Run({"--headless", "--autoplay", "--levels", "1-2", "--data-dir", data.string(), "--assets",
                  DEFLECT_TEST_ASSETS});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> got;
  for (std::string l; std::getline(lines, l);) got.push_back(nlohmann::json::parse(l));
  ASSERT_EQ(got.size(), 2u) << r.out;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(got[i]["level"], i + 1);
    EXPECT_EQ(got[i]["scene"], i + 1);
    EXPECT_EQ(got[i]["state"], "won");
  }
  // The points of the first level are carried into the second.
  EXPECT_GT(got[1]["points"].get<int>(), got[0]["points"].get<int>());
}

// A recorded bot run: its events show a person's limits, and replaying it gives the same line.
TEST_F(BotTest, ARecordedRunKeepsAPersonsLimitsAndReplaysBitForBit) {
  const fs::path file = tmp_ / "run.json";
  Result bot = Play(2, "4", {"--record", file.string()});
  ASSERT_EQ(bot.code, 0) << bot.err;
  ASSERT_FALSE(fs::exists(file.string() + ".part"));
  const nlohmann::json rec = nlohmann::json::parse(Slurp(file));
  EXPECT_EQ(rec["seed"], 4);
  const nlohmann::json& events = rec["events"];
  ASSERT_GT(events.size(), 20u);

  bool held = false;
  long lastFrame = -1, edgeFrame = -100;
  double x = 0;
  for (const nlohmann::json& e : events) {
    const long f = e["frame"];
    const std::string type = e["type"];
    SCOPED_TRACE("frame " + std::to_string(f) + " " + type);
    ASSERT_GE(f, lastFrame);
    if (type == "move") {
      ASSERT_TRUE(held);
      EXPECT_NE(f, edgeFrame);  // a press frame carries no move
      EXPECT_GT(f, lastFrame);  // one move a frame
      EXPECT_LE(std::abs(e["x"].get<double>() - x), 50.0 + 1e-3);
    } else {
      // One pointer: downs and ups alternate, never two in one frame.
      EXPECT_EQ(type == "down", !held);
      EXPECT_GT(f, edgeFrame);
      held = type == "down";
      edgeFrame = f;
    }
    x = e["x"].get<double>();
    lastFrame = f;
  }
  EXPECT_FALSE(held);
  // Nothing can be reacted to before the expert's shortest reaction has passed.
  EXPECT_GE(events[0]["frame"].get<long>(), static_cast<long>(Dravent::Profiles().front().reactionFloor * 60));

  const std::string frames = std::to_string(Line(bot.out)["frames"].get<long>());
  for (int replay = 0; replay < 2; ++replay) {
    SCOPED_TRACE(replay);
    // The seed comes from the file.
    Result r = Run({"--headless", "--frames", frames, "--input", file.string(), "--data-dir", Stored(2).string(),
                    "--assets", DEFLECT_TEST_ASSETS});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, bot.out);
  }
}

// --bot plays as a person of the profile named: a novice taps the start screen later than an
// expert and drags no faster than a novice can, and a run of either replays to its line.
TEST_F(BotTest, TheBotFlagPlaysAsAPersonOfTheProfileNamed) {
  struct Played {
    long firstTap = -1;
    double fastestMove = 0;  // pixels a frame
  };
  auto play = [&](const char* profile) {
    const fs::path file = tmp_ / (std::string(profile) + ".json");
    Result r = Play(1, "2", {"--bot", profile, "--record", file.string()});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    const nlohmann::json events = nlohmann::json::parse(Slurp(file))["events"];
    Played p;
    double x = 0;
    long last = -1;
    for (const nlohmann::json& e : events) {
      if (p.firstTap < 0 && e["type"] == "down") p.firstTap = e["frame"];
      if (e["type"] == "move" && e["frame"].get<long>() == last + 1)
        p.fastestMove = std::max(p.fastestMove, std::abs(e["x"].get<double>() - x));
      x = e["x"].get<double>();
      last = e["frame"];
    }
    Result again = Run({"--headless", "--frames", std::to_string(Line(r.out)["frames"].get<long>()), "--input",
                        file.string(), "--data-dir", Stored(1).string(), "--assets", DEFLECT_TEST_ASSETS});
    EXPECT_EQ(again.out, r.out) << profile;
    return p;
  };
  const Played expert = play("expert"), novice = play("novice");
  const Dravent::Person& slow = *Dravent::FindProfile("novice");
  // The start screen shows from the level's first frame, the second of the run (after the loader).
  EXPECT_GE(novice.firstTap, 1 + static_cast<long>((slow.reactionFloor + slow.tapDelayLow) * 60));
  EXPECT_GT(novice.firstTap, expert.firstTap);
  EXPECT_LE(novice.fastestMove, slow.dragSpeed / 60 + 1e-3);
  EXPECT_GT(expert.fastestMove, novice.fastestMove);
}

// The difficulty table, small: level 1 with every profile at the three rates, one seed a cell,
// in worker processes. The table is the same however many workers play it; the chart is a PNG
// with a panel per profile and the rates' colours in it.
TEST_F(ProgramTest, TheDifficultyTablePlaysEveryProfileAndRateAndChartsIt) {
  auto table = [&](const char* jobs) {
    const fs::path out = tmp_ / (std::string("table") + jobs);
    Result r = Run({"--difficulty", "--levels", "1-1", "--runs", "1", "--jobs", jobs, "--out", out.string(), "--assets",
                    DEFLECT_TEST_ASSETS});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("9 runs on " + std::string(jobs) + " workers"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("\r"), std::string::npos) << "a progress bar only on a terminal";
    EXPECT_NE(r.out.find("expert@30"), std::string::npos) << r.out;
    return out;
  };
  const fs::path one = table("1"), three = table("3");
  const std::string csv = Slurp(one / "difficulty.csv");
  EXPECT_EQ(csv, Slurp(three / "difficulty.csv"));
  std::istringstream rows(csv);
  std::string row;
  std::getline(rows, row);
  EXPECT_EQ(row.rfind("level,profile,hz,runs,wins,", 0), 0u) << row;
  std::vector<std::string> cells;
  while (std::getline(rows, row)) cells.push_back(row.substr(0, row.find(',', row.find(',', 2) + 1) + 1));
  EXPECT_EQ(cells, (std::vector<std::string>{"1,expert,30,", "1,expert,60,", "1,expert,120,", "1,casual,30,",
                                             "1,casual,60,", "1,casual,120,", "1,novice,30,", "1,novice,60,",
                                             "1,novice,120,"}));
  EXPECT_NE(csv.find("1,expert,60,1,1,1.000,"), std::string::npos) << csv;

  int w = 0, h = 0, channels = 0;
  unsigned char* png = stbi_load((one / "difficulty.png").string().c_str(), &w, &h, &channels, 3);
  ASSERT_NE(png, nullptr);
  EXPECT_GT(w, 3 * h / 2) << "three panels side by side";
  // The rates' lines: orange, blue and green pixels.
  int orange = 0, blue = 0, green = 0;
  for (int i = 0; i < w * h; ++i) {
    const int r = png[3 * i], g = png[3 * i + 1], b = png[3 * i + 2];
    orange += r > 200 && g > 100 && g < 160 && b < 70;
    blue += r < 80 && g > 80 && g < 130 && b > 180;
    green += r < 80 && g > 140 && b < 110;
  }
  stbi_image_free(png);
  EXPECT_GT(orange, 200);
  EXPECT_GT(blue, 100);
  EXPECT_GT(green, 50);

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--difficulty", "--levels", "1-99", "--assets", DEFLECT_TEST_ASSETS},
        {"--difficulty", "--runs", "0"}, {"--runs", "5"}, {"--difficulty", "--scene", "1"}, {"--difficulty", "--jobs", "x"}}) {
    SCOPED_TRACE(bad[1]);
    Result r = Run(bad);
    EXPECT_EQ(r.code, 2) << r.err;
  }
}

// Every level of the build, played by the expert on a few seeds at display rates of 30, 60 and
// 144 Hz: each must be won, as a quick person with one finger could, and end with the runner
// standing. The difficulty table (deflect --difficulty) asks the same of many seeds.
class EveryLevel : public BotTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLevel, IsWonByTheExpertAtEveryDisplayRate) {
  const int level = GetParam();
  for (const char* hz : {"30", "60", "144"})
    for (int seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(hz) + " Hz, seed " + std::to_string(seed));
      Result r = Play(level, std::to_string(seed), {"--display-hz", hz});
      EXPECT_EQ(r.code, 0) << r.out << r.err;
      if (r.out.empty()) continue;
      const nlohmann::json line = Line(r.out);
      EXPECT_EQ(line["state"], "won");
      EXPECT_EQ(line["scene"], level);
      EXPECT_GT(line["hp"].get<int>(), 0);
      EXPECT_GT(line["bullets"]["returned"].get<int>(), 0);
      EXPECT_GE(line["shields_thrown"].get<int>(), 1);
    }
}

// A start tap and nothing else, or the ring spun at one speed all the way: no level is won
// without looking at the bullets.
TEST_P(EveryLevel, IsLostDoingNothingOrSpinningTheRing) {
  const int level = GetParam();
  // Pixels a frame of a drag that sweeps the screen again and again, one way; 0 is no drag.
  for (const double step : {0.0, 3.0, 25.0, -10.0}) {
    SCOPED_TRACE("spin " + std::to_string(step));
    nlohmann::json events = {{{"frame", 30}, {"type", "down"}, {"x", 540}, {"y", 1200}},
                             {{"frame", 32}, {"type", "up"}, {"x", 540}, {"y", 1200}}};
    for (long f = 60; step != 0 && f < 3600;) {
      double x = step > 0 ? 200 : 880;
      events.push_back({{"frame", f++}, {"type", "down"}, {"x", x}, {"y", 1500}});
      for (; x + step >= 200 && x + step <= 880; x += step) events.push_back({{"frame", f++}, {"type", "move"}, {"x", x + step}, {"y", 1500}});
      events.push_back({{"frame", f}, {"type", "up"}, {"x", x}, {"y", 1500}});
      f += 2;
    }
    const fs::path script = tmp_ / "spin.json";
    std::ofstream(script) << events.dump();
    Result r = Run({"--headless", "--frames", "3600", "--input", script.string(), "--data-dir", Stored(level).string(),
                    "--assets", DEFLECT_TEST_ASSETS});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Line(r.out)["state"], "lost") << r.out;
  }
}

// The recorded run of each level (tests/app/fixtures/runs, written by record_runs.sh) replays to
// the line it ended with, bit for bit, drawn at any display rate: its events keep their frames.
TEST_P(EveryLevel, ReplaysItsRecordedRunToTheSameLineAtEveryDisplayRate) {
  const int level = GetParam();
  const std::string runs = std::string(DEFLECT_TEST_DATA) + "/runs/level" + std::to_string(level);
  const std::string expected = Slurp(runs + ".line");
  ASSERT_FALSE(expected.empty()) << "no recorded line for level " << level;
  const std::string frames = std::to_string(Line(expected)["frames"].get<long>());
  for (const char* hz : {"60", "30", "90", "120", "144"}) {
    SCOPED_TRACE(std::string(hz) + " Hz");
    Result r = Run({"--headless", "--frames", frames, "--display-hz", hz, "--input", runs + ".json", "--data-dir",
                    Stored(level).string(), "--assets", DEFLECT_TEST_ASSETS});
    ASSERT_EQ(r.code, 0) << r.err;
    // A line recorded before the summary said what would have sounded has every other key, bit for
    // bit; the sounds must then agree with the run's own counts.
    if (expected.find("\"sounds\"") == std::string::npos) EXPECT_EQ(WithoutSounds(r.out), expected);
    else EXPECT_EQ(r.out, expected);
    ExpectTheSoundsOfTheRun(Line(r.out));
  }
}

// Symbols are drawn and nothing else: with them on (the level with the most colours), a recorded
// run still meets every bullet, shield and wall as it did, and replays to its line.
TEST_F(BotTest, ColourSymbolsLeaveARecordedRunAsItWas) {
  const std::string runs = std::string(DEFLECT_TEST_DATA) + "/runs/level8";
  const std::string expected = Slurp(runs + ".line");
  ASSERT_FALSE(expected.empty());
  const std::string frames = std::to_string(Line(expected)["frames"].get<long>());
  Result r = Run({"--headless", "--colour-symbols", "--frames", frames, "--input", runs + ".json", "--data-dir",
                  Stored(8).string(), "--assets", DEFLECT_TEST_ASSETS});
  ASSERT_EQ(r.code, 0) << r.err;
  if (expected.find("\"sounds\"") == std::string::npos) EXPECT_EQ(WithoutSounds(r.out), expected);
  else EXPECT_EQ(r.out, expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 9),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

// Colour symbols are drawn and nothing more: the same bot run with and without them differs in
// a small part of the screen, nearly all of it the symbols' near-white and near-black (the rest
// is their edges and fog), and the flag stores nothing.
TEST_F(ProgramTest, ColourSymbolsChangeOnlyThePixelsTheyCover) {
  struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
  };
  auto shoot = [&](const char* name, bool symbols) {
    const fs::path data = tmp_ / name;
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << R"({"Scene": 1, "Level": 1, "Points": 0})";
    const fs::path png = tmp_ / (std::string(name) + ".png");
    std::vector<std::string> args = {"--autoplay", "--frames", "240", "--size", "360x640", "--screenshot", png.string(),
                                      "--data-dir", data.string(), "--assets", DEFLECT_TEST_ASSETS};
    if (symbols) args.push_back("--colour-symbols");
    Result r = Run(args, /*draws=*/true);
    EXPECT_EQ(r.code, 0) << r.err;
    Image img;
    int channels = 0;
    if (unsigned char* p = stbi_load(png.string().c_str(), &img.w, &img.h, &channels, 3)) {
      img.rgb.assign(p, p + static_cast<size_t>(img.w) * img.h * 3);
      stbi_image_free(p);
    }
    return img;
  };
  const Image off = shoot("off", false), on = shoot("on", true);
  ASSERT_EQ(off.w, 360);
  ASSERT_EQ(off.h, 640);
  ASSERT_EQ(on.rgb.size(), off.rgb.size());

  size_t changed = 0, symbolLike = 0;
  for (size_t i = 0; i < on.rgb.size(); i += 3) {
    int most = 0, lo = 255, hi = 0;
    for (size_t k = 0; k < 3; ++k) {
      most = std::max(most, std::abs(int(on.rgb[i + k]) - int(off.rgb[i + k])));
      lo = std::min(lo, int(on.rgb[i + k]));
      hi = std::max(hi, int(on.rgb[i + k]));
    }
    if (most <= 24) continue;
    ++changed;
    if (lo > 190 || hi < 70) ++symbolLike;
  }
  const size_t pixels = on.rgb.size() / 3;
  EXPECT_GT(changed, pixels / 500) << "the symbols are not drawn";
  EXPECT_LT(changed, pixels / 20) << "more changed than the symbols cover: did the run itself change?";
  EXPECT_GT(symbolLike, changed * 8 / 10) << symbolLike << " of " << changed;
  EXPECT_EQ(Slurp(tmp_ / "on" / "prefs.json"), Slurp(tmp_ / "off" / "prefs.json"));
}

}  // namespace
