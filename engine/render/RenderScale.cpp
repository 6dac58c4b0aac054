#include "engine/render/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace engine {

void RenderScaleController::Reset() {
  average_ = 0;
  framesSinceChange_ = 0;
  calmFrames_ = 0;
  probeWait_ = 120;
  probing_ = false;
}

float RenderScaleController::Update(float dt, float scale) {
  const float budget = 1.0f / targetFps;
  average_ = average_ == 0 ? dt : average_ + (dt - average_) * 0.1f;
  ++framesSinceChange_;
  if (framesSinceChange_ < 20) return scale;  // let the average settle after a change

  if (average_ > budget * 1.2f && scale > minScale) {
    // A probe that failed waits twice as long before trying again.
    probeWait_ = probing_ ? std::min(probeWait_ * 2, 3600) : probeWait_;
    probing_ = false;
    calmFrames_ = 0;
    framesSinceChange_ = 0;
    return std::max(minScale, scale - step);
  }
  if (average_ <= budget * 1.05f) {
    if (++calmFrames_ >= probeWait_ && scale < maxScale) {
      probing_ = true;
      calmFrames_ = 0;
      framesSinceChange_ = 0;
      return std::min(maxScale, scale + step);
    }
  } else {
    calmFrames_ = 0;
  }
  if (probing_ && framesSinceChange_ > 120) probing_ = false;  // the probe held
  return scale;
}

}  // namespace engine
