// One frame of a level-sized scene (300 mesh renderers, 20 lines, 500
// particles, the play screen) at 1080 x 1920 offscreen, until the GPU is done,
// at render scale 1 and 0.5; draw calls reported as a counter.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "ShowcaseScene.h"
#include "engine/render/Gles3Backend.h"
#include "engine/render/Window.h"

using namespace engine;

namespace {

struct Rig {
  std::unique_ptr<Window> window;
  std::unique_ptr<Gles3Backend> backend;
  std::string error;
};

Rig& Shared() {
  static Rig rig = [] {
    Rig r;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    r.window = Window::Create(1080, 1920, "bench_render", true, &r.error);
    if (r.window) {
      r.window->SetVsync(false);
      r.backend = Gles3Backend::Create(&r.error);
    }
    return r;
  }();
  return rig;
}

void BM_Frame(benchmark::State& state) {
  Rig& rig = Shared();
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
BENCHMARK(BM_Frame)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
