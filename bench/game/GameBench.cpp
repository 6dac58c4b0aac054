// Cost of one headless frame of each level while its run is running: game logic, ECS systems,
// animation, physics and the screens, with the null renderer. The bot plays each level as the
// program's --autoplay --headless run does, through the program's own input, frame and look
// calls, so that the frames are those of real play: turrets firing, shields sending bullets
// back, turrets and walls breaking.
//
// One iteration is one run of the level, played from the loader to the run's end: the runner
// lost, or past the course's end into the bonus game (a run that has not ended in kRunFrameCap
// frames ends there). Every frame that starts while the run is running is timed, and in the
// burst case only those that start with a bullet in flight. The rest runs with the timer paused:
// the loader and the start screen, the frames that the burst case does not time, and the bot's
// own work (its decision and its look at the scene, which the headless program also does each
// frame), whose CPU time per timed frame is the `bot` counter. Stopping and starting the timer
// around each frame adds what `BM_PauseResume` shows (about a microsecond) to every timed frame.
//
// The Time and CPU columns are per run. Read `perFrame` (CPU time of a timed frame) beside
// `timedFrames`, `untimedFrames`, `runs`, `restarts`,
// `bullets` (bullets in flight at a timed frame's start, on average) and `meanRunFrame` (how far
// into the run the timed frames lie): they show what the figure is made of. Every run plays with
// seed 1, the seed of the recorded runs that the tests replay, so a case plays the same run each
// time and its spread is the machine's.
//
// The build list, scenes and templates are the project's own. Progress goes to a temporary data
// directory, so no real save is read or written.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "app/Startup.h"
#include "bench/support/BenchGame.h"
#include "engine/assets/BuildList.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderWorld.h"
#include "engine/save/DataDir.h"
#include "engine/save/Prefs.h"
#include "game/bot/Autoplay.h"
#include "game/frame/GameState.h"
#include "game/turrets/Bullet.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWidth = 1080, kHeight = 1920;
// The bot wins a level in 2500 to 3600 frames; a run still going at this many has stalled.
constexpr long kRunFrameCap = 6000;
// The loader and the start screen may take this long before the run begins.
constexpr long kStartFrameCap = 600;
// Frames of running before the render list is built: some way along every course, short of its end.
constexpr long kRenderListRunFrames = 600;

using deflect_bench::TempData;

// Installs the game, saying why it could not.
bool Install() {
  std::string error;
  if (!deflect_bench::Install(&error)) {
    std::fprintf(stderr, "bench_game: %s\n", error.c_str());
    return false;
  }
  return true;
}

// This thread's CPU time in seconds: the clock that the benchmark's CPU column reads.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The bot playing a level, one frame at a time, in the headless program's order: the bot's
// pointer events, the frame, the null renderer, the bot's look at what the frame showed. The
// frame itself (Frame) is kept apart from the bot's work (Think, Look) so that it can be timed
// alone.
class Play {
 public:
  // Stores the level as progress and loads the loader, which hands over to it; a new bot.
  bool Start(int sceneIndex, uint64_t seed) {
    engine::Random::Seed(seed);
    engine::Prefs::SetInts({{"Scene", sceneIndex}, {"Level", sceneIndex}, {"Points", 0}});
    engine::Prefs::Reload();
    engine::Input::Reset();
    engine::Input::SetScreenSize(kWidth, kHeight);
    startup_.bot = std::make_unique<Dravent::Autoplay>(kWidth, kHeight);
    if (!engine::SceneManager::LoadSceneNow(0)) return false;
    engine::FrameLoop::Reset();
    frame_ = 0;
    runFrame_ = -1;
    running_ = false;
    return true;
  }

  // The bot decides the pointer events of the next frame from what it has seen.
  void Think() { events_ = startup_.bot->Act(frame_, engine::Time::time, kDt); }

  // One frame of the game: the pointer events in, the frame, the null renderer.
  void Frame() {
    engine::Input::BeginFrame();
    for (const auto& e : events_) deflect::Feed(startup_, e);
    deflect::RunFrame(kDt);
    if (engine::Scene* scene = engine::SceneManager::GetActiveScene()) backend_.Render(*scene, kWidth, kHeight);
  }

  // The bot looks at the frame that just ran.
  void Look() { deflect::ShowBot(startup_, frame_); }

  // The frame count moves on, and the run's state is read as the summary line reports it.
  void Count() {
    ++frame_;
    running_ = Dravent::DescribeRun(frame_).find("\"state\": \"running\"") != std::string::npos;
    if (running_ && runFrame_ < 0) runFrame_ = 0;
    else if (runFrame_ >= 0) ++runFrame_;
  }

  // One untimed frame.
  void Step() {
    Think();
    Frame();
    Look();
    Count();
  }

  // Steps until the run is running; false when it does not begin.
  bool ToRunning() {
    while (!running_ && frame_ < kStartFrameCap) Step();
    return running_;
  }

  // The run is running after the last frame: the next frame is a running frame.
  bool running() const { return running_; }
  // Frames since the run began running, or -1 before.
  long runFrame() const { return runFrame_; }
  long frame() const { return frame_; }

  static int BulletsInFlight() {
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    return scene ? static_cast<int>(scene->FindObjectsOfType<Dravent::Bullet>().size()) : 0;
  }

 private:
  deflect::Startup startup_;
  engine::NullBackend backend_;
  std::vector<engine::InputScript::Event> events_;
  long frame_ = 0;
  long runFrame_ = -1;
  bool running_ = false;
};

// What one case timed and played, for its counters.
struct Tally {
  long runs = 0, reachedEnd = 0, lost = 0, capped = 0;
  long timedFrames = 0, untimedFrames = 0, framesWithBullets = 0;
  double bullets = 0, runFrames = 0, botSeconds = 0;
};

enum class Kind { Running, Burst };

// Plays whole runs, one an iteration, timing the running frames (Kind::Running) or only those
// that start with a bullet in flight (Kind::Burst).
void TimeRunningFrames(benchmark::State& state, Kind kind) {
  if (!Install()) {
    state.SkipWithError("the build list did not load");
    return;
  }
  TempData data;
  const int sceneIndex = static_cast<int>(state.range(0));
  Play play;
  Tally tally;
  for (auto _ : state) {
    state.PauseTiming();
    if (!play.Start(sceneIndex, 1) || !play.ToRunning()) {
      state.SkipWithError("the run did not begin");
      break;
    }
    ++tally.runs;
    long timed = 0;
    while (play.running() && play.runFrame() < kRunFrameCap) {
      const int bullets = Play::BulletsInFlight();
      const double botFrom = ThreadSeconds();
      play.Think();
      double bot = ThreadSeconds() - botFrom;
      const bool timeIt = kind == Kind::Running || bullets > 0;
      if (timeIt) {
        ++timed;
        tally.bullets += bullets;
        tally.framesWithBullets += bullets > 0;
        tally.runFrames += static_cast<double>(play.runFrame());
        state.ResumeTiming();
        play.Frame();
        state.PauseTiming();
      } else {
        play.Frame();
      }
      const double lookFrom = ThreadSeconds();
      play.Look();
      bot += ThreadSeconds() - lookFrom;
      play.Count();
      if (timeIt) tally.botSeconds += bot;
    }
    tally.timedFrames += timed;
    tally.untimedFrames += play.frame() - timed;
    if (play.running()) ++tally.capped;
    else if (Dravent::DescribeRun(play.frame()).find("\"state\": \"lost\"") != std::string::npos) ++tally.lost;
    else ++tally.reachedEnd;
    state.ResumeTiming();
  }
  if (tally.runs > 0 && tally.timedFrames == 0) state.SkipWithError("no frame of the runs was of the kind timed");
  const double frames = static_cast<double>(tally.timedFrames);
  const double per = frames > 0 ? 1.0 / frames : 0.0;
  state.counters["perFrame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["timedFrames"] = frames;
  state.counters["untimedFrames"] = static_cast<double>(tally.untimedFrames);
  state.counters["runs"] = static_cast<double>(tally.runs);
  state.counters["restarts"] = static_cast<double>(tally.runs > 0 ? tally.runs - 1 : 0);
  state.counters["reachedEnd"] = static_cast<double>(tally.reachedEnd);
  state.counters["lost"] = static_cast<double>(tally.lost);
  state.counters["capped"] = static_cast<double>(tally.capped);
  state.counters["bullets"] = tally.bullets * per;
  state.counters["withBullets"] = static_cast<double>(tally.framesWithBullets) * per;
  state.counters["meanRunFrame"] = tally.runFrames * per;
  state.counters["bot"] = tally.botSeconds * per;
  if (engine::Scene* scene = engine::SceneManager::GetActiveScene()) state.SetLabel(scene->name());
  engine::SceneManager::Shutdown();
}

// Every frame of a run from its start to its end.
void BM_RunningFrame(benchmark::State& state) { TimeRunningFrames(state, Kind::Running); }
BENCHMARK(BM_RunningFrame)->DenseRange(1, 8)->Iterations(3)->Unit(benchmark::kMillisecond);

// The frames of a run that start with bullets in flight: returns, hits and falling pieces.
void BM_BurstFrame(benchmark::State& state) { TimeRunningFrames(state, Kind::Burst); }
BENCHMARK(BM_BurstFrame)->DenseRange(1, 8)->Iterations(3)->Unit(benchmark::kMillisecond);

// What a timed frame gains from the paused stretch around it: the timer's own stop and start.
void BM_PauseResume(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PauseResume);

// The main camera's render list some way along the course: what every frame's draw starts from.
void BM_RenderListBuild(benchmark::State& state) {
  if (!Install()) {
    state.SkipWithError("the build list did not load");
    return;
  }
  TempData data;
  Play play;
  if (!play.Start(static_cast<int>(state.range(0)), 1) || !play.ToRunning()) {
    state.SkipWithError("the run did not begin");
    engine::SceneManager::Shutdown();
    return;
  }
  while (play.running() && play.runFrame() < kRenderListRunFrames) play.Step();
  engine::Scene& scene = *engine::SceneManager::GetActiveScene();
  const engine::RenderWorld* world = scene.FindModule<engine::RenderWorld>();
  engine::Camera* camera = engine::Camera::main(scene);
  if (!play.running() || !world || !camera) {
    state.SkipWithError("the run ended early, or the level has no render world or main camera");
    engine::SceneManager::Shutdown();
    return;
  }
  engine::RenderList list;
  for (auto _ : state) {
    list.Build(scene, *world, *camera, static_cast<float>(kWidth) / kHeight, 1024);
    benchmark::DoNotOptimize(list.instances.data());
  }
  state.counters["instances"] = static_cast<double>(list.instances.size());
  state.counters["batches"] = static_cast<double>(list.opaque.size() + list.transparent.size());
  state.counters["shadowBatches"] = static_cast<double>(list.shadowCasters.size());
  state.SetLabel(scene.name());
  engine::SceneManager::Shutdown();
}
BENCHMARK(BM_RenderListBuild)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
