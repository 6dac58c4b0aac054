#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/RenderBackend.h"
#include "game/bot/Sight.h"
#include "game/frame/GameState.h"
#include "game/frame/Services.h"

namespace deflect {

namespace {

// A level the bot has not finished in this many frames counts as lost.
constexpr long kLevelFrameCap = 6000;

// The drawn frames of a headless run, at the display rate asked for, each the frame of every front
// end (PlayFrame) with its picture going to the null backend.
struct Stepper {
  const AppOptions& options;
  Startup& startup;
  engine::NullBackend backend;
  long physicsSteps = 0;
  bool failed = false;  // a scene did not load: the run stops, as there is nothing left to play

  // Simulation frames run so far.
  long frame() const { return startup.frame; }

  void Step(long until = LONG_MAX) {
    physicsSteps += PlayFrame(startup, options.dt ? *options.dt : 1.0 / options.hz(), backend, until);
    failed = failed || startup.source.failed();
  }
};

// The screen the frame that last ran shows, read from that frame's look.
Dravent::Sight::Screen ScreenNow(Stepper& run) { return LookAtFrame(run.startup, run.frame() - 1).screen; }

// CPU time of this thread in seconds: what the run cost, which other work on the machine skews far
// less than the wall clock.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The run's speed: "N frames in S s of CPU time: F frames/s, X times real time (W s wall)".
std::string Speed(long frames, double dt, double cpu, double wall) {
  char text[160];
  const double perSecond = cpu > 0 ? static_cast<double>(frames) / cpu : 0;
  std::snprintf(text, sizeof text, "%ld frames in %.4g s of CPU time: %.0f frames/s, %.1f times real time (%.4g s wall)",
                frames, cpu, perSecond, perSecond * dt, wall);
  return text;
}

// Handles to the root objects of the scene that shows now. They all test false once that scene
// is gone, which tells a new level from the old one also when the random pick after the build's
// last level loads the same scene again (its build index does not change).
struct SceneMark {
  std::vector<engine::Handle<engine::GameObject>> roots;
  SceneMark() {
    if (engine::Scene* scene = engine::SceneManager::GetActiveScene())
      for (engine::GameObject* root : scene->roots()) roots.emplace_back(root);
  }
  // Whether any of them lives on: one may go with the game, but not all while the scene shows.
  bool Shows() const {
    for (const auto& r : roots)
      if (r) return true;
    return false;
  }
};

std::string HzText(double hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", hz);
  return text;
}

// Plays levels to their ends: one summary line each, when the level is won or lost. Between two
// levels the bot presses continue and the next level's scene replaces the won one.
int PlayToTheEnd(Stepper& run, std::ostream& out, std::ostream& err) {
  const int count = run.options.levels ? run.options.levels->second - run.options.levels->first + 1 : 1;
  bool allWon = true;
  for (int played = 0; played < count; ++played) {
    const long start = run.frame();
    Dravent::Sight::Screen screen = Dravent::Sight::Screen::None;
    while (screen != Dravent::Sight::Screen::Won && screen != Dravent::Sight::Screen::Lost &&
           run.frame() - start < kLevelFrameCap && !run.failed) {
      run.Step();
      screen = ScreenNow(run);
    }
    if (run.failed) return kExitFailure;
    out << Dravent::SummaryLine(run.frame()) << "\n" << std::flush;
    if (screen != Dravent::Sight::Screen::Won) {
      if (screen != Dravent::Sight::Screen::Lost)
        err << "deflect: --autoplay: the level did not end in " << kLevelFrameCap << " frames\n";
      allWon = false;
      break;  // a level not won leaves the next one locked
    }
    if (played + 1 == count) break;
    // Continue: the bot presses the button, the loader runs and the next level opens.
    const SceneMark won;
    const long pressFrom = run.frame();
    while (run.frame() - pressFrom < kLevelFrameCap && !run.failed &&
           (won.Shows() || ScreenNow(run) != Dravent::Sight::Screen::Start))
      run.Step();
    if (run.failed) return kExitFailure;
    if (ScreenNow(run) != Dravent::Sight::Screen::Start) {
      err << "deflect: --autoplay: the next level did not open\n";
      allWon = false;
      break;
    }
  }
  return allWon ? kExitOk : kExitFailure;
}

}  // namespace

int RunHeadless(const AppOptions& options, Startup& startup, std::ostream& out, std::ostream& err) {
  Stepper run{options, startup, {}};
  engine::FrameLoop::Reset();
  const double cpuFrom = ThreadSeconds();
  const auto wallFrom = std::chrono::steady_clock::now();
  int code = kExitOk;
  if (options.autoplay && !options.frames) {
    code = PlayToTheEnd(run, out, err);
  } else {
    const long frames = options.frames.value_or(0);
    while (run.frame() < frames && !run.failed) run.Step(frames);
    if (!run.failed) out << Dravent::SummaryLine(run.frame()) << "\n";
  }
  if (run.failed) {
    err << "deflect: the run stopped at frame " << run.frame() << ": a scene did not load (its mistakes are above)\n";
    code = kExitFailure;
  }
  const double cpu = ThreadSeconds() - cpuFrom;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallFrom).count();
  // stdout carries the lines that scripts read and compare; the clocks go to stderr.
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  err << "deflect: " << run.frame() << " frames, " << engine::Time::time << " s of game time, " << run.physicsSteps
      << " physics steps, scene " << (scene ? "'" + scene->name() + "'" : std::string("none")) << ", "
      << startup.drawn << " drawn frames" << (options.dt ? "" : " at " + HzText(options.hz()) + " Hz") << "\n";
  err << "deflect: " << Speed(run.frame(), options.fixedDt(), cpu, wall) << "\n";
  return code;
}

}  // namespace deflect
