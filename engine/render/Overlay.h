#pragma once
// The 2D layer drawn over the 3D scene at full resolution: coloured, rounded
// or textured quads in screen pixels. The screens canvas (engine/ui) fills it;
// the backends draw it. No GL here, so the canvas never sees GL.
#include <cstdint>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/math/Color.h"

namespace engine {

// A one-channel (coverage) image such as a font atlas. Bump version after editing
// pixels so that the backend uploads it again.
struct AlphaImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height, row 0 at the top
  uint32_t version = 1;
};

// One quad in pixels, origin bottom-left. Untextured quads are solid panels
// with an optional corner radius; textured ones take their coverage from the image.
struct OverlayQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // texture coordinates, v from the image's top row
  Color color = Color::White();
  float cornerRadius = 0;              // pixels, untextured quads only
  const AlphaImage* texture = nullptr;
};

// The quads of one frame, in drawing order (later ones on top).
struct Overlay {
  std::vector<OverlayQuad> quads;
};

// A scene module that supplies the overlay (the canvas module of engine/ui).
class OverlaySource : public SceneModule {
 public:
  // Appends this frame's quads for a screen of width by height pixels.
  virtual void BuildOverlay(Scene& scene, int width, int height, Overlay& out) = 0;
};

}  // namespace engine
