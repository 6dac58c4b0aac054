#include "game/frame/GameLoadSystem.h"

#include "game/frame/GameData.h"
#include "game/outcome/WinColliderCheck.h"
#include "game/player/Player.h"

namespace Dravent {

void GameLoadSystem::Init(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);

  data.scene->player->Init(world, data);

  // Test scenes and courses still being built may have no finish zone; they play all the same.
  if (data.scene->winZone) data.scene->winZone->Init(world, data);

  // Then every active Turel, as one list, gets Init(world, index): the index is its id and the
  // id of its bullet catcher. Then every active Wall gets Init(world), every active WallNew its
  // world, and every active object tagged "Water" has its DistActivate initialised with the
  // runner's transform. None of those behaviours exists yet.
}

}  // namespace Dravent
