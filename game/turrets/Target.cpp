#include "game/turrets/Target.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"

namespace Dravent {

void Target::Update() {
  // A body destroyed with its piece or its man marks nothing any more; the marker goes with it
  // rather than staying behind for good.
  if (trigger && trigger->isKinematic) return;
  scene().Destroy(&gameObject());
}

}  // namespace Dravent
