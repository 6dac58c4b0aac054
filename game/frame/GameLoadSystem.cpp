#include "game/frame/GameLoadSystem.h"

#include "game/frame/GameData.h"
#include "game/player/Player.h"

namespace Dravent {

void GameLoadSystem::Init(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);

  data.scene->player->Init(world, data);

  // The finish zone (WinColliderCheck::Init with world and data) is wired here once it exists.
  // Then every active Turel, as one list, gets Init(world, index): the index is its id and the
  // id of its bullet catcher. Then every active Wall gets Init(world), every active WallNew its
  // world, and every active object tagged "Water" has its DistActivate initialised with the
  // runner's transform. None of those behaviours exists yet.
}

}  // namespace Dravent
