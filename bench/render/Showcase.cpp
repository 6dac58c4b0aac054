// Draws the course scene offscreen and saves it as a PNG, to look at the look.
//   render_showcase [out.png] [WxH]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ShowcaseScene.h"
#include "engine/input/Input.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/render/Screenshot.h"
#include "engine/platform/Window.h"

using namespace engine;

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "render_showcase.png";
  int w = 540, h = 960;
  if (argc > 2 && std::sscanf(argv[2], "%dx%d", &w, &h) != 2) {
    std::fprintf(stderr, "size must be WxH, got %s\n", argv[2]);
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string err;
  auto window = Window::Create(w, h, "showcase", true, &err);
  std::unique_ptr<Gles3Backend> backend = window ? Gles3Backend::Create(&err) : nullptr;
  if (!backend) {
    std::fprintf(stderr, "cannot draw: %s\n", err.c_str());
    return 1;
  }
  auto scene = std::make_unique<Scene>("Showcase");
  Scene* s = scene.get();
  SceneManager::SetActiveScene(std::move(scene));
  bench::BuildCourse(*s, {});
  FrameLoop::Reset();
  for (int i = 0; i < 20; ++i) FrameLoop::Frame(1 / 60.f);  // let the sparks spread
  engine::Input::SetScreenSize(w, h);  // the camera and the overlay lay out for the size drawn
  backend->Render(*s, w, h);
  if (!SaveScreenshot(out, *backend, &err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  std::printf("saved %s (%dx%d, %d draw calls, %s)\n", out.c_str(), w, h, backend->drawCalls(),
              window->glDescription().c_str());
  SceneManager::Shutdown();
  return 0;
}
