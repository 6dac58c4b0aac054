#pragma once
// The win screen and its two buttons.
#include "game/screens/UIController.h"

namespace Dravent {

class WinMenu : public engine::ComponentT<WinMenu, UIController> {
 public:
  // Stores the advanced level and loads its scene.
  void ContinueButton();
  // Plays the won level again; nothing is stored.
  void RestartButton();
};

}  // namespace Dravent
