#include "game/frame/GameLoadSystem.h"

#include "engine/core/Scene.h"
#include "game/frame/Constants.h"
#include "game/frame/GameData.h"
#include "game/frame/RunStats.h"
#include "game/outcome/WinColliderCheck.h"
#include "game/player/Player.h"
#include "game/scenery/DistActivate.h"
#include "game/turrets/Turel.h"
#include "game/turrets/TurelMan.h"
#include "game/walls/Wall.h"
#include "game/walls/WallNew.h"

namespace Dravent {

void GameLoadSystem::Init(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);

  data.scene->player->Init(world, data);

  // Test scenes and courses still being built may have no finish zone; they play all the same.
  if (data.scene->winZone) data.scene->winZone->Init(world, data);

  // One list of every turret on an active object: the position in it is the turret's id, which
  // its bullets and its catcher carry.
  engine::Scene& scene = data.scene->scene();
  const std::vector<Turel*> turrets = scene.FindObjectsOfType<Turel>();
  for (size_t i = 0; i < turrets.size(); ++i) turrets[i]->Init(world, static_cast<int>(i));
  RunStats::Current().turretsTotal = static_cast<int>(turrets.size());
  // Counted here rather than by each man at his start: start steps run in no fixed order
  // relative to this start-up, which resets the counters.
  RunStats::Current().menTotal = static_cast<int>(scene.FindObjectsOfType<TurelMan>().size());

  // Walls on inactive objects are left out: they are not part of this run's course.
  const std::vector<Wall*> walls = scene.FindObjectsOfType<Wall>();
  for (Wall* wall : walls) wall->Init(world);
  const std::vector<WallNew*> stagedWalls = scene.FindObjectsOfType<WallNew>();
  for (WallNew* wall : stagedWalls) wall->_world = &world;
  RunStats::Current().wallsTotal = static_cast<int>(walls.size() + stagedWalls.size());

  // Scenery tagged "Water" switches its children by the runner's distance. The tag is only a
  // marker an author sets by hand: an object that carries it without a DistActivate has nothing
  // to switch and is passed over.
  for (engine::GameObject* water : scene.FindGameObjectsWithTag(SceneTags::water))
    if (auto* dist = water->GetComponent<DistActivate>()) dist->Init(data.scene->player->transform());
}

}  // namespace Dravent
