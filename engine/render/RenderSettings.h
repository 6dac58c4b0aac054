#pragma once
// Scene-wide look: ambient light, distance fog and the sky gradient. One per
// scene; without one, the defaults below apply and the camera clears to its
// background colour.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

class RenderSettings : public ComponentT<RenderSettings> {
 public:
  Color ambientColor{0.55f, 0.58f, 0.65f, 1};
  bool fog = true;
  Color fogColor{0.80f, 0.88f, 0.97f, 1};
  float fogStart = 30, fogEnd = 90;  // linear fog, distance from the camera
  bool sky = true;                   // gradient behind everything, else the camera's background colour
  Color skyTopColor{0.38f, 0.62f, 0.95f, 1};
  Color skyBottomColor{0.80f, 0.88f, 0.97f, 1};  // at and below the horizon; matches the fog

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
