/*
 * Returns at the first panel found up, so with both outcome panels up it reads Lost. Running is
 * the fallback, and None is never returned.
 */
#include "game/screens/CurrentScreen.h"

#include "game/frame/Components.h"
#include "game/frame/SceneObjects.h"
#include "game/screens/UIController.h"

namespace Dravent {

Screen CurrentScreen(const UIObjects& ui, const engine::ecs::World& world) {
  if (IsUp(ui.looseMenu)) return Screen::Lost;
  if (IsUp(ui.winMenu)) return Screen::Won;
  if (IsUp(ui.startMenu)) return Screen::Start;
  if (IsUp(ui.miniGameMenu) || world.Count<BonusGameData>() > 0) return Screen::Bonus;
  return Screen::Running;
}

}  // namespace Dravent
