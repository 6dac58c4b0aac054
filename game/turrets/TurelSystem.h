#pragma once
// Aims every active turret's tower at the runner and runs its bursts: a burst starts when the
// runner is in range and no pause is running, fires one bullet per countdown of shootDelay, and
// lays a pause of firePouse + shootDelay * fireSeria from its start.
#include "engine/ecs/Systems.h"

namespace Dravent {

class TurelSystem final : public engine::ecs::IRunSystem {
 public:
  // Runs first in the late group, after the runner has moved in the update group.
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
