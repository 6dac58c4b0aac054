// One frame of a level-sized scene (300 mesh renderers, 20 lines, 500
// particles, the play screen) at 1080 x 1920 offscreen, until the GPU is done,
// at render scale 1 and 0.5; draw calls reported as a counter. The real levels are in LevelBench.cpp.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchWindow.h"
#include "ShowcaseScene.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

void BM_Frame(benchmark::State& state) {
  bench::GlRig& rig = bench::SharedRig();
  if (!rig.backend) {
    state.SkipWithError(("no GL ES 3.0: " + rig.error).c_str());
    return;
  }
  auto scene = std::make_unique<Scene>("Bench");
  Scene* s = scene.get();
  SceneManager::SetActiveScene(std::move(scene));
  bench::BuildCourse(*s, {});
  FrameLoop::Reset();
  FrameLoop::Frame(1 / 60.f);
  rig.backend->SetRenderScale(static_cast<float>(state.range(0)) / 100.0f);
  engine::Input::SetScreenSize(1080, 1920);  // the camera and the overlay lay out for the size drawn
  rig.backend->Render(*s, 1080, 1920);  // warm-up: uploads meshes, the font atlas, targets
  rig.backend->Finish();
  for (auto _ : state) {
    rig.backend->Render(*s, 1080, 1920);
    rig.backend->Finish();
  }
  state.counters["drawCalls"] = rig.backend->drawCalls();
  state.counters["scalePct"] = static_cast<double>(state.range(0));
  SceneManager::Shutdown();
}
// Wall-clock time: the frame's cost is the rasteriser threads' until Finish returns.
BENCHMARK(BM_Frame)->Arg(100)->Arg(50)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
