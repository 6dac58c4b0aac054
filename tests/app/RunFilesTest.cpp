// What a run writes and leaves outside the data folder, and the level chain: --record writes a
// plain file (or the file a link leads to) and nothing else; --levels past the build's last
// scene stores a scene that exists; a level whose scene comes again has its own line; a --scene
// run killed midway leaves nothing behind after the next one.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

using deflect_test::Result;
using deflect_test::Slurp;

class RunFiles : public deflect_test::ProgramRun {
 protected:
  RunFiles() : ProgramRun("deflect_runfiles_") {}

  // An assets folder of links to the project's, with a build list of its own.
  fs::path AssetsWithBuild(const std::string& buildJson) {
    const fs::path dir = LinkedAssets({"build.json"});
    std::ofstream(dir / "build.json") << buildJson;
    return dir;
  }
  static std::vector<nlohmann::json> Lines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream s(out);
    for (std::string l; std::getline(s, l);) lines.push_back(nlohmann::json::parse(l));
    return lines;
  }
};

TEST_F(RunFiles, RecordWritesAPlainFileOrTheFileALinkLeadsToAndRefusesAnythingElse) {
  const fs::path run = tmp_ / "run.json";
  struct Case {
    const char* what;
    void (*make)(const fs::path& at, const fs::path& dir);
    int code;
    const char* said;        // on stderr
    fs::file_type after;     // what the name is afterwards
  };
  const Case table[] = {
      {"nothing", [](const fs::path&, const fs::path&) {}, 0, "", fs::file_type::regular},
      {"a fifo", [](const fs::path& at, const fs::path&) { ::mkfifo(at.c_str(), 0644); }, 1,
       "it is a fifo, not a file, and is left as it is", fs::file_type::fifo},
      {"a link to a device", [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/null", at); }, 1,
       "it is a link to /dev/null, which is a device", fs::file_type::symlink},
      {"a link to a file",
       [](const fs::path& at, const fs::path& dir) {
         std::ofstream(dir / "kept.json") << "old";
         fs::create_symlink("kept.json", at);
       },
       0, "is a link; the run is written to ", fs::file_type::symlink},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    fs::remove_all(tmp_ / "rec");
    fs::create_directories(tmp_ / "rec");
    const fs::path at = tmp_ / "rec" / "run.json";
    c.make(at, tmp_ / "rec");
    // A temporary of a killed recording beside it: the process is gone, so it goes too.
    const pid_t gone = ::fork();
    if (gone == 0) std::_Exit(0);
    ::waitpid(gone, nullptr, 0);
    const fs::path leftover = tmp_ / "rec" / ("run.json.tmp-" + std::to_string(gone));
    std::ofstream(leftover) << "{\"seed\": ";
    Result r = Run({"--headless", "--frames", "5", "--record", at.string(), "--assets", DEFLECT_TEST_ASSETS,
                    "--data-dir", (tmp_ / "data").string()});
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(fs::symlink_status(at).type(), c.after);
    EXPECT_FALSE(fs::exists(leftover));
    if (c.code == 0) {
      const nlohmann::json recorded = nlohmann::json::parse(Slurp(at));
      EXPECT_TRUE(recorded.contains("seed")) << recorded.dump();
    }
  }
}

TEST_F(RunFiles, ALevelWhoseSceneComesAgainHasItsOwnLine) {
  // One level scene: every level after the first is a random pick, and so the same scene again.
  const fs::path assets = AssetsWithBuild(R"({"scenes": ["scenes/Loader.json", "scenes/Level1.json"]})");
  Result chain = Run({"--headless", "--autoplay", "--levels", "1-2", "--seed", "1", "--assets", assets.string(),
                      "--data-dir", (tmp_ / "d1").string()});
  EXPECT_EQ(chain.err.find("did not open"), std::string::npos) << chain.err;
  std::vector<nlohmann::json> lines = Lines(chain.out);
  ASSERT_EQ(lines.size(), 2u) << chain.out << chain.err;
  EXPECT_EQ(lines[0]["level"], 1);
  EXPECT_EQ(lines[1]["level"], 2) << "the level played on the same scene has its own line";
  EXPECT_EQ(lines[1]["scene"], 1);
}

TEST_F(RunFiles, AFirstLevelPastTheBuildsLastSceneStartsOnALevelScene) {
  // As continuing there would: on a level scene picked at random, here the only one.
  const fs::path assets = AssetsWithBuild(R"({"scenes": ["scenes/Loader.json", "scenes/Level1.json"]})");
  Result past = Run({"--headless", "--autoplay", "--levels", "40-40", "--seed", "1", "--assets", assets.string(),
                     "--data-dir", (tmp_ / "d2").string()});
  const std::vector<nlohmann::json> lines = Lines(past.out);
  ASSERT_EQ(lines.size(), 1u) << past.out << past.err;
  EXPECT_EQ(lines[0]["level"], 40);
  EXPECT_EQ(lines[0]["scene"], 1);
  // Stored as a scene of the build, not one that the loader must refuse and replace.
  EXPECT_EQ(past.err.find("is not a level scene"), std::string::npos) << past.err;
  EXPECT_EQ(nlohmann::json::parse(Slurp(tmp_ / "d2" / "prefs.json"))["Scene"], 1);
}

TEST_F(RunFiles, ASceneFileOutsideTheBuildThatDoesNotLoadIsNamedByItsFile) {
  const fs::path assets = AssetsWithBuild(R"({"scenes": ["scenes/Loader.json", "scenes/Level1.json"]})");
  fs::remove(assets / "scenes");
  fs::create_directories(assets / "scenes");
  for (const char* name : {"Loader.json", "Level1.json"})
    fs::create_symlink(fs::path(DEFLECT_TEST_ASSETS) / "scenes" / name, assets / "scenes" / name);
  std::ofstream(assets / "scenes" / "Mine.json") << R"({"name": "Mine", "objects": [{"name": "A", "components": [{"type": "Turell"}]}]})";
  Result r = Run({"--headless", "--frames", "5", "--scene", "scenes/Mine.json", "--assets", assets.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("unknown component type 'Turell'; did you mean 'Turel'?"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("deflect: --scene: scenes/Mine.json did not load"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("of " + (assets / "build.json").string()), std::string::npos) << "it is in no build list\n"
                                                                                     << r.err;
}

// The scratch data folder of a --scene run goes with the run; one killed with SIGKILL cannot
// remove its own, so the next --scene run removes it (and no folder of a running process).
TEST_F(RunFiles, AKilledSceneRunsScratchFolderIsRemovedByTheNextOne) {
  const fs::path temp = tmp_ / "temp";
  fs::create_directories(temp);
  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    ::setenv("TMPDIR", temp.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (tmp_ / "xdg").c_str(), 1);
    ::freopen("/dev/null", "w", stdout);
    ::freopen("/dev/null", "w", stderr);
    ::execl(DEFLECT_BINARY, DEFLECT_BINARY, "--headless", "--frames", "100000000", "--scene", "1", "--assets",
            DEFLECT_TEST_ASSETS, static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  const fs::path scratch = temp / ("deflect-scene-" + std::to_string(killed) + "-0");
  for (int i = 0; i < 1000 && !fs::exists(scratch / "prefs.lock"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(scratch)) << "the run never made its folder";
  ::kill(killed, SIGKILL);
  ::waitpid(killed, nullptr, 0);
  ASSERT_TRUE(fs::exists(scratch)) << "killed, it could not remove it";
  // A running process's folder (this test's own id) is not a leftover.
  const fs::path running = temp / ("deflect-scene-" + std::to_string(::getpid()) + "-0");
  fs::create_directories(running);

  ::setenv("TMPDIR", temp.c_str(), 1);
  Result next = Run({"--headless", "--frames", "5", "--scene", "1", "--assets", DEFLECT_TEST_ASSETS});
  ::unsetenv("TMPDIR");
  EXPECT_EQ(next.code, 0) << next.err;
  EXPECT_FALSE(fs::exists(scratch));
  EXPECT_TRUE(fs::exists(running));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(temp)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{running.filename().string()}) << "the next run removed its own too";
}

}  // namespace
