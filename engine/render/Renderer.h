#pragma once
// Renderers: the components that put something on screen. Each registers with
// the scene's RenderWorld while it is active and enabled, so switching it off
// (or its object) removes it from the picture at once.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/math/Mesh.h"

namespace engine {

class Renderer : public Component {
 public:
  Renderer() = default;
  // A copy gets its own material instance when the original had one, so a
  // recoloured copy never recolours the original.
  Renderer(const Renderer& o);

  // The material as set in the scene; shared by every renderer that names it.
  std::shared_ptr<Material> sharedMaterial;
  bool castShadows = true;
  bool receiveShadows = true;
  // Closer to the camera than this (world units), the renderer is drawn see-through, down to a
  // faint 15% at half the distance, so an overhead structure the camera passes does not fill the
  // screen. 0 (the default) never fades. Shadows are unchanged.
  float fadeNearCamera = 0;
  // Closer to the camera than this (world units, to the nearest point of its bounding sphere),
  // the renderer is not drawn at all, nor does it cast a shadow. 0 (the default) never hides.
  // Measured where the frame is built, so a run that draws nothing pays nothing for it.
  float hideNearCamera = 0;

  // This renderer's own material: copied from sharedMaterial on first call, so
  // changing it touches this renderer only.
  Material& material();
  // The material that is drawn (the instance if there is one), or a white default.
  const Material& drawnMaterial() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  const Material* instance_ = nullptr;  // sharedMaterial's target once it is our copy
};

// Draws a mesh with the object's world transform.
class MeshRenderer : public ComponentT<MeshRenderer, Renderer> {
 public:
  std::shared_ptr<const Mesh> mesh;
};

}  // namespace engine
