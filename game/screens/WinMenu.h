#pragma once
// The win screen and its two buttons, with the points of this run, the bonus game's share of
// them, and the level's best (bonus included).
#include <string>

#include "game/screens/UIController.h"

namespace engine {
class Text;
}

namespace Dravent {

class WinMenu : public engine::ComponentT<WinMenu, UIController> {
 public:
  engine::Handle<engine::Text> runPoints;         // the points earned in this run
  engine::Handle<engine::Text> bestPoints;        // "BEST 40": the level's best before or with this run
  engine::Handle<engine::GameObject> bestBadge;   // "BEST", shown beside the points when they beat the best
  engine::Handle<engine::Text> bonusShare;        // "BONUS +25": what the bonus game added; empty without; may be unset

  // Writes this run's points and the best, and stores a new best. Called as the screen opens.
  void ShowPoints();
  // Whether the last ShowPoints found a new best.
  bool beaten() const { return beaten_; }

  // Stores the advanced level and loads its scene.
  void ContinueButton();
  // Plays the won level again; nothing is stored.
  void RestartButton();

 private:
  bool beaten_ = false;
};

// The stored key of level L's best points.
std::string BestKey(int levelNumber);
// The key of the running level's best: its level's, or the course of the day's.
std::string RunBestKey();
// The points earned in the running level: those above the stored points it started from.
int RunPoints();

}  // namespace Dravent
