#pragma once
#include "engine/math/Vec3.h"

namespace engine {

// A half-line from origin along a unit direction.
struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, 1};
  // The point at distance d along the ray.
  Vec3 GetPoint(float d) const { return origin + direction * d; }
};

}  // namespace engine
