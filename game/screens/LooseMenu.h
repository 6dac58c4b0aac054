#pragma once
// The lose screen and its restart button.
#include "game/screens/UIController.h"

namespace Dravent {

class LooseMenu : public engine::ComponentT<LooseMenu, UIController> {
 public:
  // Plays the level again from the stored points.
  void RestartButton();
};

}  // namespace Dravent
