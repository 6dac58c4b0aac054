/*
 * Converts between world space and screen pixels, and finds the main camera. Enabled cameras sit
 * in their scene's RenderWorld, which main searches by tag. The conversions go through
 * viewProjection, so their results follow the screen size set last.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Camera* Camera::main() {
  Scene* s = SceneManager::GetActiveScene();
  return s ? main(*s) : nullptr;
}

Camera* Camera::main(Scene& scene) {
  auto* w = scene.FindModule<RenderWorld>();
  if (!w) return nullptr;
  for (Camera* c : w->cameras())
    if (c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

float Camera::aspect() const { return static_cast<float>(screenWidth()) / static_cast<float>(screenHeight()); }

Mat4 Camera::viewMatrix() const { return Mat4::View(transform().position(), transform().rotation()); }

Mat4 Camera::projectionMatrix(float a) const {
  if (orthographic)
    return Mat4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                       nearClipPlane, farClipPlane);
  return Mat4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(Vec3 px) const {
  Mat4 inv = viewProjection().Inverse();
  // Pixels become -1 to 1: on an 800-pixel width, x = 600 gives 2 * 600 / 800 - 1 = 0.5.
  float x = 2.0f * px.x / screenWidth() - 1.0f, y = 2.0f * px.y / screenHeight() - 1.0f;
  Vec3 nearP = inv.MultiplyPoint({x, y, -1}), farP = inv.MultiplyPoint({x, y, 1});
  return Ray{nearP, (farP - nearP).Normalized()};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  float c[4];
  viewProjection().MultiplyPoint4(world, c);
  // A point in the plane of a perspective camera has w = 0, which cannot be divided by.
  float w = c[3] != 0 ? c[3] : 1e-6f;
  float depthAlong = Dot(world - transform().position(), transform().forward());
  return {(c[0] / w * 0.5f + 0.5f) * screenWidth(), (c[1] / w * 0.5f + 0.5f) * screenHeight(), depthAlong};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 p) const {
  Ray r = ScreenPointToRay(p);
  // The ray's length to the plane at distance p.z along the forward axis.
  Vec3 fwd = transform().forward();
  float along = Dot(r.origin - transform().position(), fwd);
  float cosA = Dot(r.direction, fwd);
  // The origin already lies along in front of the camera. For depth 10, along 0.3 and cosA 0.5 the
  // ray runs 9.7 / 0.5 = 19.4. A ray not heading forward yields its origin.
  return r.GetPoint(cosA > 1e-6f ? (p.z - along) / cosA : 0.0f);
}

void Camera::OnEnable() { scene().Module<RenderWorld>().Add(this); }
void Camera::OnDisable() {
  if (auto* w = scene().FindModule<RenderWorld>()) w->Remove(this);
}

}  // namespace engine
