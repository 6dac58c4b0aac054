/*
 * Makes today's course in a child process while the window keeps drawing, then opens it as an
 * extra scene. Offer finds the assets and the program and sets the day's seed; Poll, called again
 * and again, starts the child on a request, returns at once while it runs, and on its end copies
 * its file into a fresh mirror and loads the scene. Requests, status and seed pass through the
 * static fields of CourseOfTheDay, and child tells which half of Poll has work.
 */
#include "app/CourseOfTheDayRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Course.h"
#include "app/Startup.h"
#include "engine/core/Scene.h"
#include "game/course/Course.h"
#include "game/course/CourseOfTheDay.h"
#include "game/frame/Services.h"

extern char** environ;

namespace deflect {

namespace fs = std::filesystem;
using Dravent::CourseOfTheDay;

struct CourseOfTheDayRunner::State {
  std::string assets;
  std::string program;
  pid_t child = -1;
  std::string file;                     // what the child writes
  std::unique_ptr<CourseFolder> folder; // where the course is played from, kept for retries
};

CourseOfTheDayRunner::CourseOfTheDayRunner() : state_(std::make_unique<State>()) {}

CourseOfTheDayRunner::~CourseOfTheDayRunner() {
  // The child is stopped and reaped before its file is removed, so that it cannot write the file
  // again.
  if (state_->child > 0) {
    ::kill(state_->child, SIGTERM);
    ::waitpid(state_->child, nullptr, 0);
  }
  if (!state_->file.empty()) {
    std::error_code ec;
    fs::remove(state_->file, ec);
  }
}

void CourseOfTheDayRunner::Offer(const AppOptions& options) {
  state_->assets = FindAssetsDir(options);
  std::error_code ec;
  state_->program = fs::read_symlink("/proc/self/exe", ec).string();
  if (state_->assets.empty() || state_->program.empty()) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  CourseOfTheDay::today = Dravent::CourseOfTheDaySeed(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void CourseOfTheDayRunner::Poll(Startup& startup, std::ostream& err) {
  State& s = *state_;
  if (CourseOfTheDay::requested && s.child < 0) {
    CourseOfTheDay::requested = false;
    std::error_code ec;
    s.file = (fs::temp_directory_path(ec) / ("deflect-course-" + std::to_string(::getpid()) + ".json")).string();
    const std::vector<std::string> args = {s.program, "--course", std::to_string(CourseOfTheDay::today), "--out",
                                           s.file, "--assets", s.assets};
    // The pointers lead into the strings of args, which must therefore live and stay unchanged
    // until posix_spawn returns.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stdout is silenced; the child's stderr is inherited, so the proof's lines still show.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (::posix_spawn(&s.child, s.program.c_str(), &actions, nullptr, argv.data(), environ) != 0) s.child = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (s.child < 0) CourseOfTheDay::status = "NO COURSE TODAY";
  }
  if (s.child < 0) return;
  int status = 0;
  // WNOHANG gives 0 while the child runs: try again at the next call.
  if (::waitpid(s.child, &status, WNOHANG) != s.child) return;
  s.child = -1;
  std::string error;
  std::ifstream in(s.file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  s.folder = std::make_unique<CourseFolder>();
  const std::string name = "CourseOfTheDay.json";
  // The order matters: each step needs the one before it, and error holds the reason of the one
  // that fails. The exit code is tested because the file keeps its name within a process and may
  // still hold an earlier request's course.
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == kExitOk && !text.str().empty() &&
                  s.folder->Make(s.assets, &error) && s.folder->Write(name, text.str(), &error) &&
                  startup.source.Open((fs::path(s.folder->dir()) / "build.json").string(), &error);
  if (!ok) {
    err << "deflect: the course of the day was not made" << (error.empty() ? "" : ": " + error) << "\n";
    CourseOfTheDay::status = "NO COURSE TODAY";
    return;
  }
  // The mirror's build list is the same list; the course comes after its last scene.
  const int k = startup.source.Append("scenes/" + name);
  Dravent::Services::courseScene = k;
  startup.source.Install(err);
  CourseOfTheDay::status.clear();
  CourseOfTheDay::playing = CourseOfTheDay::today;
  Dravent::Services::sceneNumber = k;
  Dravent::Services::levelNumber = k;
  Dravent::Services::LoadScene();
}

}  // namespace deflect
