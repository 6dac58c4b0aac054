#pragma once
// Points the canvas on this object at the scene's main camera, so a canvas kept in a template
// works in whatever scene it is placed.
#include "engine/core/Component.h"

namespace Dravent {

class FindCamera : public engine::BehaviourT<FindCamera> {
 public:
  // Sets the world camera of this object's canvas to the main camera.
  void Start() override;
};

}  // namespace Dravent
