#include "game/player/PlayerInputSystem.h"

#include "engine/ecs/World.h"
#include "game/frame/Components.h"

namespace Dravent {

using engine::ecs::Inc;

void PlayerInputSystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  auto& infos = world.GetPool<InputInfoData>();
  auto& presses = world.GetPool<RotateShieldsData>();
  auto& inputs = world.GetPool<InputData>();

  for (int aim : world.Filter<Inc<InputInfoData>>()) {
    const engine::Vec3 p = infos.Get(aim).input->position();
    for (int press : world.Filter<Inc<RotateShieldsData>>()) {
      const engine::Vec3 start = presses.Get(press).startPoint;
      // Entities made here join InputData's filter only after this pass; the ring reads them next.
      // z carries no meaning; it is left as -startPoint.z and never read.
      inputs.Add(world.NewEntity()).rotationInput = {p.x - start.x, p.y - start.y, -start.z};
    }
  }
}

}  // namespace Dravent
