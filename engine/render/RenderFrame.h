#pragma once
// One frame as a backend draws it, built without GL: the cameras in depth order
// with their render lists, the light and look resolved from the scene, the
// sizes at which the 3D scene and the overlay are drawn, and the overlay's
// quads. Every backend (GL ES 3.0, WebGL2, none) draws the same frame data, so
// ordering, render-scale timing and screen sizes are decided once, here.
#include <chrono>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vec3.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderScale.h"

namespace engine {

class Camera;
class Scene;

// The directional light, ambient light, fog and sky of the frame.
struct FrameLighting {
  Vec3 lightDirection{0, -1, 0};     // unit, the way the light travels
  Color lightColor = Color::Black();  // colour times intensity
  float shadowStrength = 0;
  Color ambient = Color::White();
  bool fog = false;
  Color fogColor;
  float fogStart = 0, fogEnd = 0;
  bool sky = false;  // a gradient behind the first camera instead of its background colour
  Color skyTop, skyBottom;
};

// What one camera draws.
struct CameraView {
  const Camera* camera = nullptr;
  // The first view clears colour (to background, or the sky over it); later views clear depth only.
  bool first = false;
  Color background = Color::Black();
  RenderList list;
};

struct RenderFrame {
  int width = 1, height = 1;            // the target; the overlay is drawn at this size
  int sceneWidth = 1, sceneHeight = 1;  // the 3D scene at the render scale
  bool scaled = false;                  // the scene goes to a smaller target, then is stretched
  int shadowMapSize = 1024;
  FrameLighting lighting;
  std::vector<CameraView> views;  // increasing depth; none: the frame is cleared to black
  Overlay overlay;

  // Lets go of the meshes that the lists hold, so a mesh no renderer names any more is freed.
  void ReleaseMeshes();
};

// Builds the frame of a scene. Holds the render scale and, when asked to, moves
// it from the measured time between frames to hold a target frame rate.
class FrameBuilder {
 public:
  // The frame for a width by height target. With scene3d false only the sizes
  // are set and the frame holds nothing to draw (the null backend), so headless
  // runs build no lists.
  RenderFrame& Build(Scene& scene, int width, int height, bool scene3d = true);

  void SetRenderScale(float s) { renderScale_ = s < 0.25f ? 0.25f : (s > 1 ? 1 : s); }
  float renderScale() const { return renderScale_; }
  void SetAutoRenderScale(bool on, float targetFps) {
    autoScale_ = on;
    scaler_.targetFps = targetFps;
    scaler_.Reset();
  }
  bool autoRenderScale() const { return autoScale_; }
  // Shadow map edge in texels, clamped to [256, 4096]; the shadow box snaps to its texels.
  void SetShadowMapSize(int texels);
  int shadowMapSize() const { return frame_.shadowMapSize; }

 private:
  RenderFrame frame_;
  std::vector<Camera*> cameras_;
  float renderScale_ = 1.0f;
  bool autoScale_ = false;
  RenderScaleController scaler_;
  std::chrono::steady_clock::time_point lastFrame_{};
};

}  // namespace engine
