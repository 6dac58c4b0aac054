#include "game/player/PlayerMoveSystem.h"

#include "engine/core/Time.h"
#include "engine/ecs/World.h"
#include "game/frame/GameData.h"
#include "game/player/Player.h"

namespace Dravent {

using engine::ecs::Inc;

void PlayerMoveSystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);
  Player& player = *data.scene->player;

  // No physics here: the runner is a kinematic trigger moved by hand.
  for ([[maybe_unused]] int e : world.Filter<Inc<RunTag>>()) {
    const float step = data.config->playerSpeed * player.speedMult * engine::Time::deltaTime;
    player.transform().Translate({0, 0, step});
  }
}

}  // namespace Dravent
