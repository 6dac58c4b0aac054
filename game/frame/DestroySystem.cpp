/*
 * Each Run empties the queue of DestroyData entities, whether or not their target objects still
 * exist.
 */
#include "game/frame/DestroySystem.h"

#include "engine/core/Scene.h"
#include "engine/ecs/World.h"
#include "game/frame/Components.h"

namespace Dravent {

void DestroySystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  auto& requests = world.GetPool<DestroyData>();
  for (int e : world.Filter<engine::ecs::Inc<DestroyData>>()) {
    if (engine::GameObject* go = requests.Get(e).go.Get()) go->scene().Destroy(go);
    // Removes the whole entity, so any other component on it goes too.
    world.DelEntity(e);
  }
}

}  // namespace Dravent
