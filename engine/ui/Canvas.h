#pragma once
// The root of a screens canvas. Elements below it are laid out in reference
// pixels (1080 x 1920 by default) and scaled to the screen by the smaller of
// the two ratios, so the whole reference area is always visible and nothing is
// stretched; the spare space on the longer side goes to edge-anchored elements.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec3.h"

namespace engine {

class Camera;

class Canvas : public ComponentT<Canvas> {
 public:
  Vec3 referenceResolution{1080, 1920, 0};
  int sortingOrder = 0;       // canvases draw in increasing order (then scene order)
  Handle<Camera> worldCamera; // the camera the canvas belongs to; set to the main camera by scenes
  bool followWorld = false;   // centred on the screen point of its world position, not the screen

  // Screen pixels per reference pixel for a screen of width by height pixels.
  float ScaleFor(int width, int height) const;
  // Sets worldCamera to the scene's main camera (false when there is none).
  bool UseMainCamera();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
