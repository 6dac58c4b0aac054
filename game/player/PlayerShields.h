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
  // The shields, in the order of colors. A shield lost on the way (taken by a small obstacle)
  // leaves an empty handle in its slot: use Remaining and RemainingCount to go by what is left.
  std::vector<engine::Handle<Shield>> _shields;

  // Builds the ring: the first child (the holder) is copied once per further colour, each copy
  // turned by a whole-degree step about the vertical axis, and every shield takes its colour.
  void Init(engine::ecs::World& world);
  // Lets every shield go: detached, dynamic, thrown with velocity v (also as angular velocity).
  void Die(engine::Vec3 velocity);
  // How many shields are still there.
  int RemainingCount() const;
  // The k-th shield still there, counted in ring order from 0; nullptr past the last one.
  Shield* Remaining(int k) const;
};

}  // namespace Dravent
