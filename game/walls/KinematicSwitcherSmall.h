#pragma once
// A small obstacle on the road that the ring's shields run into. The first collider to enter
// decides: a shield takes it (its pieces drop out, a burst of the shield's colour and the points
// text show, the points are added, and the shield is lost with the obstacle); anything else only
// disarms it. The burst and the text must not sit under the switcher's own object, which goes.
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Animator;
class Collider;
class ParticleSystem;
}  // namespace engine

namespace Dravent {

class WallPiece;

class KinematicSwitcherSmall : public engine::BehaviourT<KinematicSwitcherSmall> {
 public:
  std::vector<engine::Handle<WallPiece>> rbs;  // the pieces to release; set in the scene
  engine::Handle<engine::ParticleSystem> fx;   // the burst, moved to where the shield touched
  engine::Handle<engine::Animator> text;       // the points text; plays its state "Fade"
  int points = 10;                             // added when a shield takes the obstacle
  bool active = true;                          // armed until the first collider enters

  // The first collider to enter disarms the obstacle; a shield also takes it, and is lost.
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Dravent
