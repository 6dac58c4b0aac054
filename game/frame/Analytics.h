#pragma once
// Reports level starts, wins and losses to the debug log and to the analytics service.
#include "engine/core/Component.h"

namespace Dravent {

class Analytics : public engine::BehaviourT<Analytics> {
 public:
  // "Level L Start", then a game-started event.
  void OnLevelStart(int levelNumber);
  // "Level L Win", then a completed game-finished event with score 0.
  void OnLevelWin(int levelNumber);
  // "Level L Loose", then a failed game-finished event with score 0.
  void OnLevelLoose(int levelNumber);
};

}  // namespace Dravent
