#pragma once
// Acts on the bullets that entered a shield in the last physics step: a shield of the bullet's
// colour sends it back, level and 1.2 times as fast, with the colour's burst; any other lets it
// fly on. Either way the bullet is given two more seconds.
#include "engine/ecs/Systems.h"

namespace Dravent {

class ShieldHitSystem final : public engine::ecs::IRunSystem {
 public:
  // Runs first in the fixed group, before the simulation of the step.
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
