/*
 * Turns a scene and a target size into the frame that a backend draws. Build settles the sizes and
 * render scale first, then the lighting, then one render list per camera, and last the overlay
 * quads. It refills the same frame_ on each call, so the returned reference shows only the newest
 * build. ReleaseMeshes runs after drawing and empties the lists but keeps the views.
 */
#include "engine/render/RenderFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"

namespace engine {
namespace {

FrameLighting Resolve(const RenderWorld* world) {
  const Light* light = world ? world->light() : nullptr;
  const RenderSettings* rs = world ? world->settings() : nullptr;
  static const RenderSettings kDefaults;  // plain values only; never enabled
  const RenderSettings& set = rs ? *rs : kDefaults;
  FrameLighting l;
  l.lightDirection = (light ? light->transform().forward() : Vec3{0, -1, 0}).Normalized();
  if (light) {
    const float i = light->intensity;
    l.lightColor = {light->color.r * i, light->color.g * i, light->color.b * i, 1};
    l.shadowStrength = light->shadowStrength;
  }
  // Without settings an unlit scene would be dark; full ambient shows plain colours.
  l.ambient = rs || light ? set.ambientColor : Color::White();
  // kDefaults has fog on, so the test on rs is what keeps fog off in a scene without settings; sky
  // works the same way.
  l.fog = rs && rs->fog;
  l.fogColor = set.fogColor;
  l.fogStart = set.fogStart;
  l.fogEnd = set.fogEnd;
  l.sky = rs && rs->sky;
  l.skyTop = set.skyTopColor;
  l.skyBottom = set.skyBottomColor;
  return l;
}

}  // namespace

void RenderFrame::ReleaseMeshes() {
  for (CameraView& v : views) v.list.Clear();
}

void FrameBuilder::SetShadowMapSize(int texels) { frame_.shadowMapSize = std::clamp(texels, 256, 4096); }

RenderFrame& FrameBuilder::Build(Scene& scene, int width, int height, bool scene3d) {
  RenderFrame& f = frame_;
  width = std::max(width, 1);
  height = std::max(height, 1);
  f.width = width;
  f.height = height;
  if (!scene3d) {
    f.sceneWidth = width;
    f.sceneHeight = height;
    f.scaled = false;
    f.views.clear();
    f.overlay.quads.clear();
    return f;
  }

  // The time between two builds is the frame time that the render scale answers to.
  auto now = std::chrono::steady_clock::now();
  // A zero time point means that no build has been timed yet, so there is no duration to feed.
  if (autoScale_ && lastFrame_.time_since_epoch().count() != 0) {
    float dt = std::chrono::duration<float>(now - lastFrame_).count();
    renderScale_ = scaler_.Update(dt, renderScale_);
  }
  // Stored even while auto scaling is off, so that switching it on does not feed one huge frame
  // time.
  lastFrame_ = now;

  f.scaled = renderScale_ < 0.999f;
  // At scale 0.7 a 1280 by 720 target gives an 896 by 504 scene; the floor of 1 keeps tiny targets
  // from rounding to 0.
  f.sceneWidth = f.scaled ? std::max(1, static_cast<int>(std::lround(width * renderScale_))) : width;
  f.sceneHeight = f.scaled ? std::max(1, static_cast<int>(std::lround(height * renderScale_))) : height;

  const RenderWorld* world = scene.FindModule<RenderWorld>();
  f.lighting = Resolve(world);
  cameras_.clear();
  if (world) world->CamerasByDepth(cameras_);
  f.views.resize(cameras_.size());
  // The projection keeps the screen's aspect whatever the render scale.
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  for (size_t i = 0; i < cameras_.size(); ++i) {
    CameraView& v = f.views[i];
    v.camera = cameras_[i];
    v.first = i == 0;
    v.background = cameras_[i]->backgroundColor;
    // Without a world cameras_ is empty, so the null pointer is never dereferenced here.
    v.list.Build(scene, *world, *cameras_[i], aspect, f.shadowMapSize);
  }

  f.overlay.quads.clear();
  if (auto* src = scene.FindModule<OverlaySource>()) src->BuildOverlay(scene, width, height, f.overlay);
  return f;
}

}  // namespace engine
