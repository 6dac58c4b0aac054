#pragma once
// The lose screen: how the run ended (the points it had earned, how far along the course it got,
// the level's best) and the restart button.
#include "game/screens/UIController.h"

namespace engine {
class Text;
}

namespace Dravent {

class LooseMenu : public engine::ComponentT<LooseMenu, UIController> {
 public:
  engine::Handle<engine::Text> runPoints;   // "POINTS 35": earned in this run, lost with it; may be unset
  engine::Handle<engine::Text> progress;    // "62% OF THE COURSE"; may be unset
  engine::Handle<engine::Text> bestPoints;  // "BEST 55", or empty before the level's first win; may be unset

  // Writes how the run ended; `courseFraction` is the share of the course run, 0 to 1. Called as
  // the screen opens.
  void ShowResult(float courseFraction);

  // Plays the level again from the stored points.
  void RestartButton();
};

}  // namespace Dravent
