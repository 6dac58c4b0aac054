#include "game/screens/UISystem.h"

#include "engine/anim/Animator.h"
#include "game/frame/Analytics.h"
#include "game/frame/GameData.h"
#include "game/frame/Services.h"
#include "game/player/Player.h"
#include "game/player/PlayerController.h"
#include "game/screens/LooseMenu.h"
#include "game/screens/PlayMenu.h"
#include "game/screens/UIController.h"
#include "game/screens/WinMenu.h"

namespace Dravent {

using engine::ecs::Inc;


void UISystem::Run(engine::ecs::Systems& systems) {
  GameData& data = Shared(systems);
  engine::ecs::World& world = systems.GetWorld();
  UIObjects& ui = *data.ui;

  for (int e : world.Filter<Inc<PlayMenuTag>>()) {
    world.DelEntity(e);
    ui.input->gameObject().SetActive(true);
    ui.playMenu->Show(true, 0.5f);
    data.scene->player->animator->SetInteger(AnimParams::run, 1);
  }

  for (int e : world.Filter<Inc<WinMenuTag>>()) {
    world.DelEntity(e);
    ui.input->gameObject().SetActive(false);
    static_cast<WinMenu&>(*ui.winMenu).ShowPoints();  // the scene loader guarantees its kind
    ui.winMenu->Show(true, 0.5f);
    // Its counters and its pause button are done with; the outcome screen says it all. At once:
    // a short fade-out can end a step short of switching its panel off.
    ui.playMenu->Show(false, 0);
    data.analytics->OnLevelWin(Services::levelNumber);
  }

  // The fade-in activates the container inside Show, so only the first request of a level
  // opens the screen and reports the loss; later ones are just consumed.
  for (int e : world.Filter<Inc<LooseMenuTag>>()) {
    world.DelEntity(e);
    if (ui.looseMenu->_container->activeSelf()) continue;
    engine::Transform* parent = ui.input->transform().parent();
    (parent ? parent->gameObject() : ui.input->gameObject()).SetActive(false);
    static_cast<LooseMenu&>(*ui.looseMenu).ShowResult(static_cast<PlayMenu&>(*ui.playMenu).courseFraction());
    ui.looseMenu->Show(true, 0.5f);
    Services::sound.SetMusicDucked(true);  // the loss is heard over it, and the retry
    ui.playMenu->Show(false, 0);
    data.analytics->OnLevelLoose(Services::levelNumber);
  }
}

}  // namespace Dravent
