#pragma once
// A two-point line drawn as a camera-facing ribbon whose colour and width
// run from the start values to the end values (alpha fades along it).
#include "engine/math/Vec3.h"
#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public ComponentT<LineRenderer, Renderer> {
 public:
  LineRenderer() { castShadows = false; }

  Vec3 positions[2] = {{0, 0, 0}, {0, 0, 1}};
  Color startColor = Color::White();
  Color endColor = Color::White();
  float startWidth = 0.1f, endWidth = 0.1f;
  bool useWorldSpace = true;  // else the points are in the object's local space

  // Sets point 0 or 1 (other indices are ignored).
  void SetPosition(int i, Vec3 p) {
    if (i == 0 || i == 1) positions[i] = p;
  }
  // Point 0 or 1 (zero for other indices).
  Vec3 GetPosition(int i) const { return (i == 0 || i == 1) ? positions[i] : Vec3{}; }
  // Always 2: lines here have exactly two points.
  int positionCount() const { return 2; }
  // The two points in world space.
  void WorldPoints(Vec3& a, Vec3& b) const;
};

}  // namespace engine
