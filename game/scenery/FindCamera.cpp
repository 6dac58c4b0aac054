/*
 * Gives this object's canvas the main camera once, at start, relying on the load check that a
 * Canvas is present.
 */
#include "game/scenery/FindCamera.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace Dravent {

void FindCamera::Start() {
  gameObject().GetComponent<engine::Canvas>()->worldCamera = engine::Camera::main(scene());
}

}  // namespace Dravent
