#pragma once
// The seam between the engine and a graphics API. The app picks a backend at
// start: Gles3Backend with a window, NullBackend for headless runs.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/RenderScale.h"

namespace engine {

class Scene;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Draws the scene (3D, then the screens overlay) into a width by height pixel target.
  virtual void Render(Scene& scene, int width, int height) = 0;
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
  void SetRenderScale(float s) { renderScale_ = s < 0.25f ? 0.25f : (s > 1 ? 1 : s); }
  float renderScale() const { return renderScale_; }
  // Lets the backend lower and raise the render scale to hold the target frame rate.
  void SetAutoRenderScale(bool on, float targetFps = 60) {
    autoScale_ = on;
    scaler_.targetFps = targetFps;
    scaler_.Reset();
  }
  bool autoRenderScale() const { return autoScale_; }

 protected:
  float renderScale_ = 1.0f;
  bool autoScale_ = false;
  RenderScaleController scaler_;
};

// Draws nothing; keeps the screen size current so that camera rays still work.
class NullBackend final : public RenderBackend {
 public:
  void Render(Scene& scene, int width, int height) override;
  const char* name() const override { return "null"; }
};

}  // namespace engine
