#include "game/scenery/HideNearCamera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/math/Mesh.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace Dravent {

void HideNearCamera::Start() {
  for (engine::MeshRenderer* r : gameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) renderers_.push_back(r);
}

void HideNearCamera::LateUpdate() {
  const engine::Camera* camera = engine::Camera::main(scene());
  if (!camera) return;
  const engine::Vec3 eye = camera->transform().position();
  hidden_ = 0;
  for (auto& handle : renderers_) {
    engine::MeshRenderer* r = handle.Get();
    if (!r || !r->mesh) continue;
    // The bounding sphere as the drawing measures it.
    const engine::Transform& t = r->transform();
    const engine::Vec3 s = t.lossyScale();
    const float radius = r->mesh->boundsRadius * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    const float nearest = (t.TransformPoint(r->mesh->boundsCenter) - eye).Magnitude() - radius;
    const bool loose = !t.IsChildOf(transform());
    const bool show = nearest >= (loose ? debrisDistance : distance);
    if (r->enabled() != show) r->SetEnabled(show);
    hidden_ += show ? 0 : 1;
  }
}

}  // namespace Dravent
