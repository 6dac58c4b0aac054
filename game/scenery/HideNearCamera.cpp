/*
 * Gives each mesh renderer found at the start a hiding distance, then picks it anew whenever that
 * renderer's parent changes.
 */
#include "game/scenery/HideNearCamera.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace Dravent {

void HideNearCamera::Start() {
  // Renderers added below this object after Start never enter the list and keep their own
  // hideNearCamera.
  for (engine::MeshRenderer* r : gameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
    r->hideNearCamera = distance;
    entries_.push_back({r, r->transform().parent()});
  }
}

void HideNearCamera::LateUpdate() {
  for (Entry& entry : entries_) {
    engine::MeshRenderer* r = entry.renderer.Get();
    if (!r) continue;
    const engine::Transform& t = r->transform();
    if (t.parent() == entry.parent) continue;
    entry.parent = t.parent();
    r->hideNearCamera = t.IsChildOf(transform()) ? distance : debrisDistance;
  }
}

}  // namespace Dravent
