// One drawn frame of each real level at a running moment: the level is loaded from the project's
// build list and played headless by the game's bot until turrets have fired, then frozen; the same frame is drawn again and again until the GPU
// is done. Wall-clock time, since the work is the rasteriser's, not this thread's; a fixed number
// of frames keeps a case to a few seconds. Sizes: a full phone screen and half of it.
//
// For the figures that the render scale relies on, run with LP_NUM_THREADS=2 (two rasteriser
// threads, the small phones' budget).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <system_error>

#include "BenchWindow.h"
#include "bench/support/BenchGame.h"
#include "engine/assets/BuildList.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/math/Random.h"
#include "engine/render/RenderBackend.h"
#include "engine/save/DataDir.h"
#include "engine/save/Prefs.h"
#include "game/bot/Autoplay.h"
#include "game/bot/Sight.h"
#include "game/frame/GameState.h"
#include "game/frame/RunStats.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kPlayWidth = 1080, kPlayHeight = 1920;
// Frames of play before the picture is frozen: some way along the course, turrets firing, short
// of every level's end (the bot wins each level in 2500 to 3600 frames).
constexpr long kRunFrames = 900;

using deflect_bench::Install;
using deflect_bench::TempData;

// Plays a level headless as the program's --autoplay run does (the bot's input, the frame, the
// null renderer, the bot's look) up to a running moment.
class Play {
 public:
  bool RunTo(int sceneIndex, long frames) {
    engine::Random::Seed(1);
    engine::Prefs::SetInts({{"Scene", sceneIndex}, {"Level", sceneIndex}, {"Points", 0}});
    engine::Prefs::Reload();
    engine::Input::Reset();
    engine::Input::SetScreenSize(kPlayWidth, kPlayHeight);
    if (!engine::SceneManager::LoadSceneNow(0)) return false;
    engine::FrameLoop::Reset();
    Dravent::Autoplay bot(kPlayWidth, kPlayHeight);
    Dravent::Eyes eyes;
    for (long frame = 0; frame < frames; ++frame) {
      engine::Input::BeginFrame();
      for (const auto& e : bot.Act(frame, engine::Time::time, kDt)) Feed(e);
      engine::FrameLoop::Frame(kDt);
      engine::Scene* scene = engine::SceneManager::GetActiveScene();
      if (!scene) return false;
      bot.See(eyes.Look(*scene, frame, engine::Time::time, kPlayWidth, kPlayHeight));
      null_.Render(*scene, kPlayWidth, kPlayHeight);
    }
    return Dravent::DescribeRun(frames).find("\"running\"") != std::string::npos;
  }

 private:
  static void Feed(const engine::InputScript::Event& e) {
    using Type = engine::InputScript::Type;
    switch (e.type) {
      case Type::Down: engine::Input::OnPointerDown(e.x, e.y); break;
      case Type::Move: engine::Input::OnPointerMove(e.x, e.y); break;
      case Type::Up: engine::Input::OnPointerUp(e.x, e.y); break;
    }
  }

  engine::NullBackend null_;
};

// Args: scene index of the level, drawn width (the height is 16:9 portrait of it), render scale in
// percent (the window lowers it to hold 60 frames a second; the overlay stays at full size).
void BM_LevelFrame(benchmark::State& state) {
  bench::GlRig& rig = bench::SharedRig();
  if (!rig.backend) {
    state.SkipWithError(("no GL ES 3.0: " + rig.error).c_str());
    return;
  }
  std::string error;
  if (!Install(&error)) {
    state.SkipWithError(("the build list did not load: " + error).c_str());
    return;
  }
  TempData data;
  Play play;
  const int sceneIndex = static_cast<int>(state.range(0));
  const int w = static_cast<int>(state.range(1)), h = w * 16 / 9;
  if (!play.RunTo(sceneIndex, kRunFrames)) {
    state.SkipWithError("the run did not reach its running moment");
    engine::SceneManager::Shutdown();
    return;
  }
  engine::Scene& scene = *engine::SceneManager::GetActiveScene();
  rig.backend->SetRenderScale(static_cast<float>(state.range(2)) / 100.0f);
  engine::Input::SetScreenSize(w, h);  // the camera and the overlay lay out for the size drawn
  rig.backend->Render(scene, w, h);  // warm-up: uploads meshes, the font atlas, targets
  rig.backend->Finish();
  for (auto _ : state) {
    rig.backend->Render(scene, w, h);
    rig.backend->Finish();
  }
  state.counters["drawCalls"] = rig.backend->drawCalls();
  state.counters["bullets"] = Dravent::RunStats::Current().bulletsFired;
  state.SetLabel(scene.name());
  engine::SceneManager::Shutdown();
}

void LevelArgs(benchmark::internal::Benchmark* b) {
  for (int level = 1; level <= 8; ++level)
    for (auto [w, scale] : {std::pair{1080, 100}, {540, 100}, {1080, 50}}) b->Args({level, w, scale});
}
BENCHMARK(BM_LevelFrame)->Apply(LevelArgs)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
