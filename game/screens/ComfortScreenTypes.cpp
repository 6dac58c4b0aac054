// Scene names and scene-set fields of the pause, settings and first-play hint screens.
#include "game/screens/ScreenTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/frame/LoadChecks.h"
#include "game/screens/FirstPlayHint.h"
#include "game/screens/PauseMenu.h"
#include "game/screens/SettingsMenu.h"

namespace Dravent {

using engine::TypeRegistry;

void RegisterScreenComforts() {
  // Only the instance handlers are named as operations, not the static functions they forward to.
  // Both fields are optional: SettingsButton and Resume test settings first, and with no covers
  // Pause has nothing to put away.
  TypeRegistry::Register<PauseMenu>("PauseMenu")
      .Base<UIController>()
      .Field("settings", &PauseMenu::settings)
      .Field("covers", &PauseMenu::covers)
      .Operation("PauseButton", &PauseMenu::PauseButton)
      .Operation("ResumeButton", &PauseMenu::ResumeButton)
      .Operation("RestartButton", &PauseMenu::RestartButton)
      .Operation("SettingsButton", &PauseMenu::SettingsButton);

  // A setting added to this screen needs its handler named here before a scene can refer to it.
  TypeRegistry::Register<SettingsMenu>("SettingsMenu")
      .Base<UIController>()
      .Field("effectsLabel", &SettingsMenu::effectsLabel)
      .Field("musicLabel", &SettingsMenu::musicLabel)
      .Field("symbolsLabel", &SettingsMenu::symbolsLabel)
      .Field("turnLabel", &SettingsMenu::turnLabel)
      .Operation("Open", &SettingsMenu::Open)
      .Operation("Close", &SettingsMenu::Close)
      .Operation("ToggleEffects", &SettingsMenu::ToggleEffects)
      .Operation("ToggleMusic", &SettingsMenu::ToggleMusic)
      .Operation("ToggleSymbols", &SettingsMenu::ToggleSymbols)
      .Operation("ToggleQuickTurn", &SettingsMenu::ToggleQuickTurn);

  // The distance is the straight line from the press: at 30, a move of 18 across and 24 up just
  // counts. At 0 the press itself dismisses the hint. finger may be unset, as Update tests it.
  TypeRegistry::Register<FirstPlayHint>("FirstPlayHint")
      .Base<UIController>()
      .Field("finger", &FirstPlayHint::finger)
      .Field("swing", &FirstPlayHint::swing)
      .Field("dragPixels", &FirstPlayHint::dragPixels)
      .AtLeast(0, "it is how far a press moves to count as a drag");
}

}  // namespace Dravent
