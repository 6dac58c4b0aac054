#pragma once
// Load-time checks shared by the game's type registrations, beyond what a field's own rules say
// (Required, EachSet, AtLeast, Above and Check, written with the field in its registration).
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace Dravent {

// True when the object carries a trigger among its colliders: a behaviour hears entries only
// through a trigger on its own object.
inline bool HasTrigger(const engine::GameObject& go) {
  for (const engine::Collider* c : go.GetComponents<engine::Collider>())
    if (c->isTrigger) return true;
  return false;
}

}  // namespace Dravent
