#pragma once
// Cameras: perspective or orthographic, with rays through screen points.
// Screen points are in pixels with the origin at the bottom-left, like the
// pointer positions of the input layer.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/input/Input.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Ray.h"

namespace engine {

class Scene;

class Camera : public ComponentT<Camera> {
 public:
  bool orthographic = false;
  float fieldOfView = 60;      // vertical, degrees
  float orthographicSize = 5;  // half the visible height, world units
  float nearClipPlane = 0.3f, farClipPlane = 1000;
  Color backgroundColor{0.55f, 0.75f, 0.95f, 1};
  float depth = 0;                    // cameras draw in increasing depth
  uint32_t cullingMask = 0xFFFFFFFF;  // bit per object layer

  // The first enabled camera on an active object tagged "MainCamera" in the active scene, or nullptr.
  static Camera* main();
  // The same within a given scene.
  static Camera* main(Scene& scene);

  // Size of the screen in pixels: the input layer's, read here, so that a ray
  // through a pointer position and the pointer itself agree on one screen. Only
  // the program sets it (Input::SetScreenSize, from the window, page or command
  // line); drawing reads it and never writes it.
  static int screenWidth() { return Input::screenWidth(); }
  static int screenHeight() { return Input::screenHeight(); }

  // Width over height of the screen.
  float aspect() const;
  // Ray from the camera through a screen pixel (z ignored); origin on the near plane.
  Ray ScreenPointToRay(Vec3 screenPixel) const;
  // World point to (pixel x, pixel y, distance in front of the camera along its forward).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // Screen pixel plus a distance along the forward axis to a world point.
  Vec3 ScreenToWorldPoint(Vec3 screenPixelAndDepth) const;

  // World to GL eye space (z flipped for the left-handed world).
  Mat4 viewMatrix() const;
  // GL projection for an aspect ratio.
  Mat4 projectionMatrix(float aspect) const;
  // projection * view at the screen's aspect.
  Mat4 viewProjection() const { return projectionMatrix(aspect()) * viewMatrix(); }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
