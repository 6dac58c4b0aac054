#pragma once
// Relays the two events of the runner's throwing animation into the world. It sits on the child
// of the runner that plays the runner's animation, since animation events reach the behaviours
// of the animated object.
#include "engine/core/Component.h"

namespace Dravent {

class Player;

class DropShield : public engine::BehaviourT<DropShield> {
 public:
  engine::Handle<Player> player;  // the Player on the parent object, found at the first start

  void Start() override;
  // The moment of taking the next shield into the hand: one ChargeTag entity.
  void Charge();
  // The moment of letting it go: one DropTag entity.
  void Drop();
};

}  // namespace Dravent
