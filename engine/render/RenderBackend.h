#pragma once
// The seam between the engine and a graphics API. The app picks a backend at
// start: Gles3Backend with a window, NullBackend for headless runs. The frame
// itself (cameras, lists, overlay, sizes, render scale) is built here, in the
// core, for every backend alike; a backend only draws it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/RenderFrame.h"

namespace engine {

class Scene;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Draws the scene (3D, then the screens overlay) into a width by height pixel target.
  void Render(Scene& scene, int width, int height);
  // Draw calls issued by the last Render.
  virtual int drawCalls() const { return 0; }
  // The last frame's pixels, RGBA, top row first; false when the backend has none.
  // With a window, call it after Render and before SwapBuffers.
  virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    (void)rgba; (void)width; (void)height;
    return false;
  }
  // Short name for logs ("gles3", "null").
  virtual const char* name() const = 0;

  // Fraction of the window's resolution at which the 3D scene is drawn (clamped
  // to [0.25, 1]); the screens overlay is always at full resolution.
  void SetRenderScale(float s) { builder_.SetRenderScale(s); }
  float renderScale() const { return builder_.renderScale(); }
  // Lets the backend lower and raise the render scale to hold the target frame rate.
  void SetAutoRenderScale(bool on, float targetFps = 60) { builder_.SetAutoRenderScale(on, targetFps); }
  bool autoRenderScale() const { return builder_.autoRenderScale(); }

 protected:
  // False for a backend that draws nothing: it gets the sizes only, and no lists are built.
  virtual bool drawsScene() const { return true; }
  // Draws one frame built by the core.
  virtual void Draw(const RenderFrame& frame) = 0;
  // Called once the frame has let go of its meshes: frees what only the frame still held.
  virtual void ReleaseUnused() {}

  FrameBuilder builder_;
};

// Draws nothing: a headless run's picture goes nowhere.
class NullBackend final : public RenderBackend {
 public:
  const char* name() const override { return "null"; }

 protected:
  bool drawsScene() const override { return false; }
  void Draw(const RenderFrame&) override {}
};

}  // namespace engine
