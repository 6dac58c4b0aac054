/*
 * Handles a renderer's material ownership and its entry in the scene's RenderWorld. Renderers
 * share a material until material() gives one its own copy, which instance_ then marks.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Renderer::Renderer(const Renderer& o)
    : Component(o),
      sharedMaterial(o.sharedMaterial),
      castShadows(o.castShadows),
      receiveShadows(o.receiveShadows),
      fadeNearCamera(o.fadeNearCamera),
      hideNearCamera(o.hideNearCamera) {
  // A clone of a renderer with its own material gets a separate copy, so tinting one leaves the
  // other alone; a shared material stays shared.
  if (o.instance_ && o.sharedMaterial.get() == o.instance_) {
    sharedMaterial = std::make_shared<Material>(*o.sharedMaterial);
    instance_ = sharedMaterial.get();
  }
}

Material& Renderer::material() {
  // Assigning another sharedMaterial makes the pointers differ, so the next call copies again.
  if (!sharedMaterial || sharedMaterial.get() != instance_) {
    sharedMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
    instance_ = sharedMaterial.get();
  }
  return *sharedMaterial;
}

const Material& Renderer::drawnMaterial() const {
  static const Material kDefault;
  return sharedMaterial ? *sharedMaterial : kDefault;
}

void Renderer::OnEnable() { scene().Module<RenderWorld>().Add(this); }

void Renderer::OnDisable() {
  if (auto* w = scene().FindModule<RenderWorld>()) w->Remove(this);
}

void LineRenderer::WorldPoints(Vec3& a, Vec3& b) const {
  a = positions[0];
  b = positions[1];
  if (!useWorldSpace) {
    a = transform().TransformPoint(a);
    b = transform().TransformPoint(b);
  }
}

}  // namespace engine
