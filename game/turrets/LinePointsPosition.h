#pragma once
// The aim helper line of a turret: a two-point line from an anchor to the anchor's first child.
// Turning the anchor turns the line; the child's fixed offset is the line's length.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vec3.h"

namespace engine {
class LineRenderer;
}

namespace Dravent {

class LinePointsPosition : public engine::BehaviourT<LinePointsPosition> {
 public:
  engine::Handle<engine::Transform> _ReflHit;        // the anchor; its first child is the far end
  engine::Handle<engine::LineRenderer> _lineRefl;    // two points, in world space

  // Colours the line, fading out to transparent at its far end. Without a renderer, nothing.
  void SetColor(engine::Color color);
  // Moves the anchor to hitPos and turns its forward axis towards the world point reflectionDir.
  void SetPoints(engine::Vec3 hitPos, engine::Vec3 reflectionDir);

  // The line follows the anchor every frame.
  void LateUpdate() override;

 private:
  void Draw();
};

}  // namespace Dravent
