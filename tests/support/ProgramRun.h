#pragma once
// Runs the built program in a folder of the test's own and collects its exit code and output: the
// program tests' one way to start the program, give it files and read what it said.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace deflect_test {

namespace fs = std::filesystem;

struct Result {
  int code = -1;
  std::string out, err;
};

inline std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A shell word that stands for s whatever it holds.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The frame after the first release at or after `from` in a list of pointer events (a script, or
// a recording's "events"): the finger is off the screen then, so that a key or a tap put there
// meets no press under way.
template <class Json>
long FingerUpFrom(const Json& events, long from) {
  for (const auto& e : events)
    if (e["type"] == "up" && e["frame"].template get<long>() >= from) return e["frame"].template get<long>() + 1;
  return from;
}

class ProgramRun : public ::testing::Test {
 protected:
  explicit ProgramRun(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    tmp_ = fs::temp_directory_path() / (prefix_ + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(tmp_);
    fs::create_directories(tmp_);
  }
  void TearDown() override { fs::remove_all(tmp_); }

  // Runs the program; draws says it opens a GL window.
  Result Run(const std::vector<std::string>& args, bool draws = false) {
    std::string cmd = Quote(DEFLECT_BINARY);
    for (auto& a : args) cmd += " " + Quote(a);
    // A private data folder, so that no run touches the user's saved progress.
    cmd = "XDG_DATA_HOME=" + Quote((tmp_ / "xdg").string()) + " SDL_VIDEODRIVER=offscreen " + cmd;
    // Under the sanitizers, the system's SDL and GL libraries' own leaks are not ours. Full
    // stacks let the suppressions find them, but Mesa's shader JIT deadlocks against the slow
    // unwinder, so a run that draws is checked for memory errors only.
    if (draws)
      cmd = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " + cmd;
    else
      cmd = "ASAN_OPTIONS=\"$ASAN_OPTIONS:fast_unwind_on_malloc=0\" LSAN_OPTIONS=\"$LSAN_OPTIONS:suppressions=" +
            std::string(DEFLECT_LSAN_SUPPRESSIONS) + ":print_suppressions=0:fast_unwind_on_malloc=0\" " + cmd;
    cmd += " >" + Quote((tmp_ / "out").string()) + " 2>" + Quote((tmp_ / "err").string()) + " </dev/null";
    const int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(tmp_ / "out");
    r.err = Slurp(tmp_ / "err");
    return r;
  }

  // An assets folder in the test's own folder whose entries are links to the project's assets,
  // but for those named in `except`, which the test writes itself.
  fs::path LinkedAssets(const std::vector<std::string>& except) {
    const fs::path dir = tmp_ / "assets";
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(DEFLECT_TEST_ASSETS))
      if (std::find(except.begin(), except.end(), e.path().filename().string()) == except.end())
        fs::create_symlink(e.path(), dir / e.path().filename());
    return dir;
  }

  fs::path tmp_;

 private:
  std::string prefix_;
};

}  // namespace deflect_test
