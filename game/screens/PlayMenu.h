#pragma once
// The play screen: the points counter and the red flash of a hit.
#include "game/screens/UIController.h"

namespace engine {
class Text;
}

namespace Dravent {

class PlayMenu : public engine::ComponentT<PlayMenu, UIController> {
 public:
  engine::Handle<engine::Text> progress;    // shows the points
  engine::Handle<UIController> redSreen;    // the red flash panel
  int currentPoints = 0;                    // the points last written to progress

  // Writes the current points to the counter.
  void UpdatePoints();
  // Flashes the red panel at full alpha, fading over 2 s; a new hit restarts it.
  void ShowRedScreen();

  // Runs whether the screen is shown or not: the panel object stays active.
  void Update() override;
};

}  // namespace Dravent
