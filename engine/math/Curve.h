#pragma once
// Authored float curves: keyframes with tangents, evaluated as cubic Hermite
// segments. Before the first key and after the last the end values hold.
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at this key
  float outTangent = 0;  // slope leaving this key
};

struct AnimationCurve {
  std::vector<Keyframe> keys;  // sorted by time

  // Value of the curve at time t.
  float Evaluate(float t) const;
  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Constant value.
  static AnimationCurve Constant(float v);
};

}  // namespace engine
