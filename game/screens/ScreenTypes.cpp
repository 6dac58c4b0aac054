// Scene names, scene-set fields and button operations of the screen panels.
#include "game/screens/ScreenTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/frame/LoadChecks.h"
#include "game/frame/Services.h"
#include "game/player/PlayerShields.h"
#include "game/screens/LooseMenu.h"
#include "game/screens/PlayMenu.h"
#include "game/screens/StartMenu.h"
#include "game/screens/UIController.h"
#include "game/screens/WinMenu.h"

namespace Dravent {

using engine::LoadContext;
using engine::TypeRegistry;

// The hook is static, so one assignment covers the buttons of all screens, and a second run only
// sets the same click again. The strings below are the names that scene files use, so changing one
// breaks scenes that still carry the old spelling.
void RegisterScreenTypes() {
  // Every button of the screens answers the finger with the same click.
  engine::Button::clickHook = [] { Services::sound.Play(SoundId::Button); };

  // A panel fades its own canvas group and shows its first child; without them it cannot work.
  TypeRegistry::Register<UIController>("UIController").OnLoaded([](UIController& p, LoadContext& ctx) {
    // Show returns early when the group is missing, so such a panel would never appear or go.
    // Reporting it at load makes the mistake visible.
    if (!p.gameObject().GetComponent<engine::CanvasGroup>())
      ctx.Error("a screen panel needs a CanvasGroup on its own object");
    // Awake takes child 0 as the container; further children are not switched by Show.
    if (p.transform().childCount() == 0) ctx.Error("a screen panel needs a first child (its container)");
  });

  // The required handles are those Init writes through without a null check. The course entry and
  // the shield are tested before use, so a scene may leave them out.
  TypeRegistry::Register<StartMenu>("StartMenu")
      .Base<UIController>()
      .Field("levelN", &StartMenu::levelN).Required()
      .Field("levelN1", &StartMenu::levelN1).Required()
      .Field("StartPanel", &StartMenu::StartPanel).Required()
      .Field("delay", &StartMenu::delay).AtLeast(0, "it is the seconds between the tap and the run")
      .Field("playerRands", &StartMenu::playerRands)
      .Field("shield", &StartMenu::shield)
      .Field("musicTrack", &StartMenu::musicTrack)
      .Field("courseButton", &StartMenu::courseButton)
      .Field("courseLabel", &StartMenu::courseLabel)
      .Operation("StartGame", &StartMenu::StartGame)
      .Operation("CourseButton", &StartMenu::CourseButton);

  // UISystem shows this panel on a PlayMenuTag and hides it at once on a win or a loss.
  TypeRegistry::Register<PlayMenu>("PlayMenu")
      .Base<UIController>()
      .Field("progress", &PlayMenu::progress).Required()
      .Field("redSreen", &PlayMenu::redSreen).Required()
      .Field("courseFill", &PlayMenu::courseFill)
      .Field("hitPoints", &PlayMenu::hitPoints)
      .Field("earnedText", &PlayMenu::earnedText)
      .Operation("UpdatePoints", &PlayMenu::UpdatePoints)
      .Operation("ShowRedScreen", &PlayMenu::ShowRedScreen);

  // No field is required, since ShowPoints tests each handle before writing; a best is stored even
  // when no text is there to show it.
  TypeRegistry::Register<WinMenu>("WinMenu")
      .Base<UIController>()
      .Field("runPoints", &WinMenu::runPoints)
      .Field("bestPoints", &WinMenu::bestPoints)
      .Field("bestBadge", &WinMenu::bestBadge)
      .Field("bonusShare", &WinMenu::bonusShare)
      .Operation("ContinueButton", &WinMenu::ContinueButton)
      .Operation("RestartButton", &WinMenu::RestartButton);

  // Only a restart is offered here, while the win screen can also continue.
  TypeRegistry::Register<LooseMenu>("LooseMenu")
      .Base<UIController>()
      .Field("runPoints", &LooseMenu::runPoints)
      .Field("progress", &LooseMenu::progress)
      .Field("bestPoints", &LooseMenu::bestPoints)
      .Operation("RestartButton", &LooseMenu::RestartButton);
  RegisterScreenComforts();
}

}  // namespace Dravent
