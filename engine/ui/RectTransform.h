#pragma once
// Placement of a screens-canvas element inside its parent's rectangle, in
// reference pixels of the canvas (origin bottom-left, y up). Vectors use x and
// y; z is ignored (scene files write [x, y, 0] or [x, y]).
//
//   anchorMin/anchorMax: corners of the anchor box as fractions of the parent
//   rect ((0.5, 0.5) both: a point at the centre; (0, 0) and (1, 1): stretch).
//   pivot: the point of this rect, as a fraction of its size, that sits at the
//   anchor reference point plus anchoredPosition.
//   sizeDelta: size beyond the anchor box (the whole size when the anchors meet).
#include "engine/core/Component.h"
#include "engine/math/Vec3.h"

namespace engine {

// An axis-aligned rectangle: lower-left corner and size.
struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;
  // Whether the point (px, py) lies inside (edges included).
  bool Contains(float px, float py) const {
    return px >= x && py >= y && px <= x + width && py <= y + height;
  }
};

class RectTransform : public ComponentT<RectTransform> {
 public:
  Vec3 anchorMin{0.5f, 0.5f, 0};
  Vec3 anchorMax{0.5f, 0.5f, 0};
  Vec3 pivot{0.5f, 0.5f, 0};
  Vec3 anchoredPosition{0, 0, 0};
  Vec3 sizeDelta{100, 100, 0};

  // This rect inside a parent rect (both in the same units).
  UiRect Resolve(const UiRect& parent) const;
  // Stretches to fill the parent exactly (anchors 0..1, no size delta).
  void Stretch();
};

}  // namespace engine
