#include "game/player/SpineRotate.h"

#include "engine/core/Transform.h"

namespace Dravent {

void SpineRotate::Start() { transform().SetRotation(spine->rotation()); }

void SpineRotate::LateUpdate() {
  // The bone can be destroyed with the body it belongs to while this behaviour lives on.
  if (spine) spine->SetRotation(transform().rotation());
}

}  // namespace Dravent
