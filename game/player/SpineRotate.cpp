#include "game/player/SpineRotate.h"

#include "engine/core/Transform.h"

namespace Dravent {

void SpineRotate::Start() { transform().SetRotation(spine->rotation()); }

void SpineRotate::LateUpdate() { spine->SetRotation(transform().rotation()); }

}  // namespace Dravent
