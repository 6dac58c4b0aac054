#pragma once
// The ring of coloured shields around the runner: built from its colour list at level start,
// turned by the drag, shed when the runner dies.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vec3.h"
#include "game/frame/BulletColor.h"

namespace engine::ecs {
class World;
}

namespace Dravent {

class Shield;

class PlayerShields : public engine::BehaviourT<PlayerShields> {
 public:
  std::vector<BulletColorRef> colors;         // one per shield, in ring order; set in the scene
  std::vector<engine::Handle<Shield>> _shields;  // the shields, in the order of colors

  // Builds the ring: the first child (the holder) is copied once per further colour, each copy
  // turned by a whole-degree step about the vertical axis, and every shield takes its colour.
  void Init(engine::ecs::World& world);
  // Lets every shield go: detached, dynamic, thrown with velocity v (also as angular velocity).
  void Die(engine::Vec3 velocity);
};

}  // namespace Dravent
