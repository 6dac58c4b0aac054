#include "game/screens/UIInitSystem.h"

#include "engine/save/Prefs.h"
#include "game/frame/Analytics.h"
#include "game/frame/GameData.h"
#include "game/frame/Services.h"
#include "game/player/PlayerController.h"
#include "game/screens/PlayerSettings.h"
#include "game/screens/StartMenu.h"

namespace Dravent {

void UIInitSystem::Init(engine::ecs::Systems& systems) {
  GameData& data = Shared(systems);
  engine::ecs::World& world = systems.GetWorld();
  UIObjects& ui = *data.ui;

  for (UIController* panel : ui.gameObject().GetComponentsInChildren<UIController>(false)) panel->world = &world;

  Services::points = engine::Prefs::GetInt("Points", 0);
  PlayerSettings::ApplyStored();
  // Each level plays the loop of its look, at full level whatever the level before ended on.
  Services::sound.SetMusicTrack(static_cast<StartMenu&>(*ui.startMenu).musicTrack);
  Services::sound.SetMusicDucked(false);
  ui.input->Init(world);
  ui.startMenu->Show(true, 0);
  ui.gameFade->Show(false, 1);
  static_cast<StartMenu&>(*ui.startMenu).Init();  // the scene loader guarantees its kind
  data.analytics->OnLevelStart(Services::levelNumber);
}

}  // namespace Dravent
