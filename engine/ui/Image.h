#pragma once
// A solid colour panel, square or with rounded corners.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

class Image : public ComponentT<Image> {
 public:
  Color color = Color::White();
  float cornerRadius = 0;    // reference pixels
  // Takes pointer hits (so a button on it or above it can be pressed). A panel
  // of colour alpha 0 still does: an invisible tap area is a panel like any other.
  bool raycastTarget = true;
};

}  // namespace engine
