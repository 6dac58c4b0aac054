#pragma once
// Surface settings of a renderer: colour (with alpha) and draw order.
#include "engine/math/Color.h"

namespace engine {

struct Material {
  // Queues from 3000 on draw after the opaque ones, blended and back to front.
  static constexpr int kTransparentQueue = 3000;

  Color color = Color::White();
  int renderQueue = 2000;  // 2000 geometry; 3000 and up transparent

  // Blended: in a transparent queue, or with a colour that is not fully opaque.
  bool transparent() const { return renderQueue >= kTransparentQueue || color.a < 1.0f; }
};

}  // namespace engine
