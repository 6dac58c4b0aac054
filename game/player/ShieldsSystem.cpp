/*
 * Turns drag samples into the ring's yaw, measured from an angle saved while no samples arrive,
 * and deletes each sample once read.
 */
#include "game/player/ShieldsSystem.h"

#include "engine/ecs/World.h"
#include "game/frame/GameData.h"
#include "game/player/Player.h"
#include "game/player/PlayerShields.h"
#include "game/screens/PlayerSettings.h"

namespace Dravent {

using engine::ecs::Inc;

void ShieldsSystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);
  engine::Transform& ring = data.scene->player->playerShields->transform();
  auto& filter = world.Filter<Inc<InputData>>();

  if (filter.GetEntitiesCount() == 0) currentRotation = ring.eulerAngles();

  auto& inputs = world.GetPool<InputData>();
  for (int e : filter) {
    const engine::Vec3 d = inputs.Get(e).rotationInput;
    world.DelEntity(e);
    // The player's quick turning scales the authored sensitivity.
    const float yaw = currentRotation.y + (d.x - d.y) * 0.5f * data.config->inputSensitivity * PlayerSettings::turnScale();
    // A later sample replaces the earlier turn instead of adding to it: with a saved yaw of 30 and
    // sensitivity times turn scale at 1, d = (10, -4) gives 37, then (20, -4) gives 42.
    ring.SetRotation(engine::Quat::Euler(currentRotation.x, yaw, currentRotation.z));
  }
}

}  // namespace Dravent
