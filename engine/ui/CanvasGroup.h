#pragma once
// Fades and locks a whole branch of the canvas: alpha, interactable and
// blocksRaycasts multiply (logical and) down the tree with those of the groups above.
#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public ComponentT<CanvasGroup> {
 public:
  float alpha = 1;            // 0 hides the branch (and it no longer takes pointer hits)
  bool interactable = true;   // false: buttons below do not react, but still block hits
  bool blocksRaycasts = true; // false: the branch is transparent to the pointer
};

}  // namespace engine
