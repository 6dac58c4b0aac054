#pragma once
// A text label drawn in the canvas font (DejaVu Sans Bold) inside its rect.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

// Where the block of text sits in its rect.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public ComponentT<Text> {
 public:
  std::string text;                          // UTF-8; "\n" breaks lines
  float fontSize = 60;                       // reference pixels (em size)
  Color color = Color::White();
  int alignment = static_cast<int>(TextAnchor::MiddleCenter);  // a TextAnchor
  bool wrap = true;                          // break lines at spaces to fit the rect's width
  bool raycastTarget = false;                // labels usually let hits through to the panel below
};

}  // namespace engine
