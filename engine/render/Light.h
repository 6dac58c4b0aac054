#pragma once
// The directional light (sun): lights along its object's forward axis and
// casts the one shadow map of the scene.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

class Light : public ComponentT<Light> {
 public:
  Color color{1.0f, 0.97f, 0.92f, 1};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.55f;  // 1 is black shadow; lower keeps the look bright
  float shadowDistance = 40;     // world units in front of the camera that get shadows

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
