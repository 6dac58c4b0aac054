#pragma once
// The trigger volume of a turret that takes its own bullets back when a shield has returned them:
// the bullet shrinks to nothing and is destroyed half a second later. A bullet is recognised as
// the turret's own by the turret id alone, whatever its colour.
#include "engine/core/Component.h"
#include "engine/ecs/World.h"

namespace engine {
class Collider;
}

namespace Dravent {

class BulletCatcher : public engine::BehaviourT<BulletCatcher> {
 public:
  int turelID = 0;                      // the id of its turret; set by the turret's Init
  engine::ecs::World* world = nullptr;  // set by the turret's Init

  // A bullet of this turret entering the volume is shrunk and destroyed after 0.5 s.
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Dravent
