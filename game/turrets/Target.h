#pragma once
// A marker that lasts while the body it watches is held in place: it removes its own object in
// the first frame in which the body is loose (a released wall piece, a fallen man's bone).
#include "engine/core/Component.h"

namespace engine {
class Rigidbody;
}

namespace Dravent {

class Target : public engine::BehaviourT<Target> {
 public:
  engine::Handle<engine::Rigidbody> trigger;  // the body watched

  // Removes the marker once the body is no longer kinematic, or is gone.
  void Update() override;
};

}  // namespace Dravent
