// Cost of one headless frame of each level while the runner is running and a finger drags the ring:
// game logic, ECS systems, animation, physics and the screens, with the null renderer. The quiet
// frame is measured before the first turret fires; the burst frame from the first shot on, with
// bullets in flight, shields sending them back and a broken turret's pieces falling. A last case
// builds the main camera's render list (culling and batching, no GL) and reports its batches.
//
// The build list, scenes and templates are the project's own. Progress goes to a temporary data
// directory, so no real save is read or written. Time is per frame (one iteration).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "engine/assets/BuildList.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderWorld.h"
#include "engine/save/DataDir.h"
#include "engine/save/Prefs.h"
#include "game/frame/GameState.h"
#include "game/frame/RunStats.h"
#include "game/turrets/Bullet.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWidth = 1080, kHeight = 1920;
// Frames of running before the level is loaded again, so every measured frame is on the course
// (a level is about 80 to 110 units long) and never a runner falling past its end.
constexpr long kRunFrames = 420;
// Frames measured from a level's first shot: two bursts, the returns and the debris.
constexpr long kBurstFrames = 150;

// A data directory of its own for the whole program, removed at exit.
class TempData {
 public:
  TempData() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("deflect-bench-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    engine::SetDataDir(dir_);
    engine::Prefs::SetDataDir(dir_);
    engine::Prefs::Reload();
  }
  ~TempData() {
    engine::SetDataDir({});
    engine::Prefs::SetDataDir({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_;
};

// Registers the types once and installs the build list; SceneManager::Shutdown forgets the
// list, so each case installs it again.
bool Install() {
  static const bool registered = (Dravent::InstallGame(), true);
  (void)registered;
  std::string error;
  if (!engine::InstallBuildList(std::string(DEFLECT_BENCH_ASSETS) + "/build.json", &error)) {
    std::fprintf(stderr, "bench_game: %s\n", error.c_str());
    return false;
  }
  return true;
}

// Steps one frame as the headless program does: input first, then the frame, then the renderer.
class Game {
 public:
  void Frame() {
    engine::FrameLoop::Frame(kDt);
    if (engine::Scene* scene = engine::SceneManager::GetActiveScene()) backend_.Render(*scene, kWidth, kHeight);
    ++frame_;
  }

  // Starts the game at a level (its scene saved as progress), taps the start screen, waits for
  // the run to begin and puts a finger down for the drag.
  bool StartRun(int sceneIndex) {
    engine::Prefs::SetInts({{"Scene", sceneIndex}, {"Level", sceneIndex}, {"Points", 0}});
    engine::Prefs::Reload();
    engine::Input::Reset();
    engine::Input::SetScreenSize(kWidth, kHeight);
    if (!engine::SceneManager::LoadSceneNow(0)) return false;
    engine::FrameLoop::Reset();
    frame_ = 0;
    for (int i = 0; i < 30; ++i) Step();  // the loader hands over to the level
    engine::Input::BeginFrame();
    engine::Input::OnPointerDown(kWidth * 0.5f, kHeight * 0.62f);
    Frame();
    engine::Input::BeginFrame();
    engine::Input::OnPointerUp(kWidth * 0.5f, kHeight * 0.62f);
    Frame();
    for (int i = 0; i < 40; ++i) Step();  // the start screen's delay, then the run
    running_ = Dravent::DescribeRun(frame_).find("\"running\"") != std::string::npos;
    engine::Input::BeginFrame();
    engine::Input::OnPointerDown(DragX(), kHeight * 0.7f);
    Frame();
    runFrames_ = 0;
    return running_;
  }

  // One frame of the drag: the finger sweeps left and right across the screen.
  void DragFrame() {
    engine::Input::BeginFrame();
    engine::Input::OnPointerMove(DragX(), kHeight * 0.7f);
    Frame();
    ++runFrames_;
  }

  void Step() {
    engine::Input::BeginFrame();
    Frame();
  }

  bool running() const { return running_; }
  long runFrames() const { return runFrames_; }
  long frame() const { return frame_; }

 private:
  float DragX() const { return kWidth * (0.5f + 0.3f * std::sin(static_cast<float>(frame_) * 0.05f)); }

  engine::NullBackend backend_;
  long frame_ = 0;
  long runFrames_ = 0;
  bool running_ = false;
};

void BM_RunningFrameWithDrag(benchmark::State& state) {
  if (!Install()) {
    state.SkipWithError("the build list did not load");
    return;
  }
  TempData data;
  Game game;
  const int sceneIndex = static_cast<int>(state.range(0));
  if (!game.StartRun(sceneIndex)) {
    state.SkipWithError("the run did not start");
    engine::SceneManager::Shutdown();
    return;
  }
  long restarts = 0;
  for (auto _ : state) {
    // Quiet frames only: the level starts again at its first shot.
    if (game.runFrames() >= kRunFrames || Dravent::RunStats::Current().bulletsFired > 0) {
      state.PauseTiming();
      if (!game.StartRun(sceneIndex)) state.SkipWithError("the run did not start again");
      ++restarts;
      state.ResumeTiming();
    }
    game.DragFrame();
  }
  const std::string end = Dravent::DescribeRun(game.frame());
  if (end.find("\"running\"") == std::string::npos) state.SkipWithError(("the run ended: " + end).c_str());
  state.counters["restarts"] = static_cast<double>(restarts);
  state.SetLabel(engine::SceneManager::GetActiveScene()->name());
  engine::SceneManager::Shutdown();
}
BENCHMARK(BM_RunningFrameWithDrag)->DenseRange(1, 8)->Unit(benchmark::kMicrosecond);

// Runs the level without measuring until its first turret has fired.
bool RunToFirstShot(Game& game, int sceneIndex) {
  if (!game.StartRun(sceneIndex)) return false;
  while (Dravent::RunStats::Current().bulletsFired == 0 && game.runFrames() < kRunFrames) game.DragFrame();
  return Dravent::RunStats::Current().bulletsFired > 0;
}

// The frame while turrets fire: bullets in flight, returns, hits and falling pieces.
void BM_BurstFrame(benchmark::State& state) {
  if (!Install()) {
    state.SkipWithError("the build list did not load");
    return;
  }
  TempData data;
  Game game;
  const int sceneIndex = static_cast<int>(state.range(0));
  if (!RunToFirstShot(game, sceneIndex)) {
    state.SkipWithError("no turret fired");
    engine::SceneManager::Shutdown();
    return;
  }
  long measured = 0, restarts = 0, bulletFrames = 0;
  double bullets = 0;
  for (auto _ : state) {
    if (measured >= kBurstFrames) {
      state.PauseTiming();
      if (!RunToFirstShot(game, sceneIndex)) state.SkipWithError("no turret fired again");
      measured = 0;
      ++restarts;
      state.ResumeTiming();
    }
    game.DragFrame();
    ++measured;
    state.PauseTiming();
    const auto live = engine::SceneManager::GetActiveScene()->FindObjectsOfType<Dravent::Bullet>().size();
    bullets += static_cast<double>(live);
    bulletFrames += live > 0;
    state.ResumeTiming();
  }
  const Dravent::RunStats& stats = Dravent::RunStats::Current();
  state.counters["bulletsInFlight"] = bullets / static_cast<double>(std::max<long>(1, state.iterations()));
  state.counters["framesWithBullets"] = static_cast<double>(bulletFrames) / static_cast<double>(std::max<long>(1, state.iterations()));
  state.counters["returnedLastRun"] = stats.bulletsReturned;
  state.counters["restarts"] = static_cast<double>(restarts);
  state.SetLabel(engine::SceneManager::GetActiveScene()->name());
  engine::SceneManager::Shutdown();
}
BENCHMARK(BM_BurstFrame)->DenseRange(1, 8)->Unit(benchmark::kMicrosecond);

// The main camera's render list halfway along the course: what every frame's draw starts from.
void BM_RenderListBuild(benchmark::State& state) {
  if (!Install()) {
    state.SkipWithError("the build list did not load");
    return;
  }
  TempData data;
  Game game;
  if (!game.StartRun(static_cast<int>(state.range(0)))) {
    state.SkipWithError("the run did not start");
    engine::SceneManager::Shutdown();
    return;
  }
  for (int i = 0; i < 200; ++i) game.DragFrame();
  engine::Scene& scene = *engine::SceneManager::GetActiveScene();
  const engine::RenderWorld* world = scene.FindModule<engine::RenderWorld>();
  engine::Camera* camera = engine::Camera::main(scene);
  if (!world || !camera) {
    state.SkipWithError("the level has no render world or main camera");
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
