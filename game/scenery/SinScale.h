#pragma once
// Makes an object's scale pulse around its rest scale, per axis, on a sine.
#include "engine/core/Component.h"
#include "engine/math/Vec3.h"

namespace Dravent {

class SinScale : public engine::BehaviourT<SinScale> {
 public:
  engine::Vec3 direction;  // per-axis amplitude of the pulse
  float speed = 3;         // phase advance per second, in radians
  engine::Vec3 _currentPos;  // the local scale at start: the rest scale
  float t = 0;             // phase
  float offset = 1;        // phase offset, so neighbours need not pulse together
  float min = 0.2f;        // share of direction added to the rest scale as a constant bias

  // Takes the rest scale.
  void Start() override;
  // Sets the scale for the current phase, then advances the phase.
  void Update() override;
};

}  // namespace Dravent
