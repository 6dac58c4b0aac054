#pragma once
// Cameras: perspective or orthographic, with rays through screen points.
// Screen points are in pixels with the origin at the bottom-left, like the
// pointer positions of the input layer.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Ray.h"
#include "engine/render/Mat4.h"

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

  // Size of the screen in pixels. The backends set it each frame; headless runs
  // and the input layer set it so that rays work without drawing.
  static void SetScreenSize(int width, int height);
  static int screenWidth() { return screenWidth_; }
  static int screenHeight() { return screenHeight_; }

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

 private:
  static inline int screenWidth_ = 1080;
  static inline int screenHeight_ = 1920;
};

}  // namespace engine
