#pragma once
// One hidden offscreen window of phone size and its GL ES 3.0 backend for the whole benchmark
// program, vsync off so that frames are timed as fast as they draw.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/gles3/Gles3Backend.h"
#include "engine/platform/Window.h"

namespace bench {

struct GlRig {
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Gles3Backend> backend;
  std::string error;
};

inline GlRig& SharedRig() {
  static GlRig rig = [] {
    GlRig r;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    r.window = engine::Window::Create(1080, 1920, "bench_render", true, &r.error);
    if (r.window) {
      r.window->SetVsync(false);
      r.backend = engine::Gles3Backend::Create(&r.error);
    }
    return r;
  }();
  return rig;
}

}  // namespace bench
