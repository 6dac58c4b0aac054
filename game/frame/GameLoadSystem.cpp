#include "game/frame/GameLoadSystem.h"

#include "engine/core/Scene.h"
#include "game/frame/GameData.h"
#include "game/frame/RunStats.h"
#include "game/player/Player.h"
#include "game/walls/Wall.h"
#include "game/walls/WallNew.h"

namespace Dravent {

void GameLoadSystem::Init(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);

  data.scene->player->Init(world, data);

  // The finish zone (WinColliderCheck::Init with world and data) is wired here once it exists.
  // Then every active Turel, as one list, gets Init(world, index): the index is its id and the
  // id of its bullet catcher.

  // Walls on inactive objects are left out: they are not part of this run's course.
  engine::Scene& scene = data.scene->scene();
  const std::vector<Wall*> walls = scene.FindObjectsOfType<Wall>();
  for (Wall* wall : walls) wall->Init(world);
  const std::vector<WallNew*> stagedWalls = scene.FindObjectsOfType<WallNew>();
  for (WallNew* wall : stagedWalls) wall->_world = &world;
  RunStats::Current().wallsTotal = static_cast<int>(walls.size() + stagedWalls.size());

  // Every active object tagged "Water" has its DistActivate initialised with the runner's
  // transform once that behaviour exists.
}

}  // namespace Dravent
