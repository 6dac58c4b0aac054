#include "game/frame/GameLoadSystem.h"

#include "engine/core/Scene.h"
#include "game/frame/GameData.h"
#include "game/frame/RunStats.h"
#include "game/player/Player.h"
#include "game/turrets/Turel.h"

namespace Dravent {

void GameLoadSystem::Init(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);

  data.scene->player->Init(world, data);

  // The finish zone (WinColliderCheck::Init with world and data) is wired here once it exists.

  // One list of every turret on an active object: the position in it is the turret's id, which
  // its bullets and its catcher carry.
  const std::vector<Turel*> turrets = data.scene->scene().FindObjectsOfType<Turel>();
  for (size_t i = 0; i < turrets.size(); ++i) turrets[i]->Init(world, static_cast<int>(i));
  RunStats::Current().turretsTotal = static_cast<int>(turrets.size());

  // Then every active Wall gets Init(world), every active WallNew its world, and every active
  // object tagged "Water" has its DistActivate initialised with the runner's transform. None of
  // those behaviours exists yet.
}

}  // namespace Dravent
