/*
 * Describes the drawing components and the two asset kinds to the type registry, tying a text name
 * to each member that data may set. Meshes are looked up by name through a loader, while materials
 * are described field by field like the components. The strings are separate from the C++ names,
 * so renaming a member leaves the registered name as it was.
 */
#include "engine/render/RenderTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSettings.h"

namespace engine {

void RegisterRenderTypes() {
  // An unknown name is reported through the load context and the null mesh is still returned;
  // RenderList skips renderers without a mesh.
  TypeRegistry::RegisterAsset<Mesh>("Mesh", [](const std::string& name, LoadContext& ctx) {
    auto m = Mesh::ByName(name);
    if (!m) ctx.Error("unknown mesh \"" + name + "\" (built-in meshes: Box, Sphere, Capsule, Cylinder, Plane, Cone, Quad)");
    return m;
  });
  TypeRegistry::RegisterDataAsset<Material>("Material")
      .Field("color", &Material::color).NeedsAlpha()
      .Field("renderQueue", &Material::renderQueue);

  // The registered name "material" sets sharedMaterial, so renderers given the same asset can
  // share one object.
  TypeRegistry::Register<Renderer>("Renderer")
      .Field("material", &Renderer::sharedMaterial)
      .Field("castShadows", &Renderer::castShadows)
      .Field("receiveShadows", &Renderer::receiveShadows)
      .Field("fadeNearCamera", &Renderer::fadeNearCamera)
      .Field("hideNearCamera", &Renderer::hideNearCamera);
  TypeRegistry::Register<MeshRenderer>("MeshRenderer").Base<Renderer>().Field("mesh", &MeshRenderer::mesh);
  TypeRegistry::Register<LineRenderer>("LineRenderer")
      .Base<Renderer>()
      .Field("positions", &LineRenderer::positions)
      .Field("startColor", &LineRenderer::startColor).NeedsAlpha()
      .Field("endColor", &LineRenderer::endColor).NeedsAlpha()
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace);
  // cullingMask holds one bit per layer: a mask of 5 draws layers 0 and 2.
  TypeRegistry::Register<Camera>("Camera")
      .Field("orthographic", &Camera::orthographic)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask);
  // shadowDistance sizes the shadow box: 50 gives a half-width of 30, centred 22.5 ahead of the
  // camera.
  TypeRegistry::Register<Light>("Light")
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength)
      .Field("shadowDistance", &Light::shadowDistance);
  TypeRegistry::Register<RenderSettings>("RenderSettings")
      .Field("ambientColor", &RenderSettings::ambientColor)
      .Field("fog", &RenderSettings::fog)
      .Field("fogColor", &RenderSettings::fogColor)
      .Field("fogStart", &RenderSettings::fogStart)
      .Field("fogEnd", &RenderSettings::fogEnd)
      .Field("sky", &RenderSettings::sky)
      .Field("skyTopColor", &RenderSettings::skyTopColor)
      .Field("skyBottomColor", &RenderSettings::skyBottomColor);
}

}  // namespace engine
