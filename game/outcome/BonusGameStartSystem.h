#pragma once
// The bonus game's first phase: ends the run and flies the shields, one after the other, from the
// ring to their holders in the bonus area. When the last has arrived the bonus entity gets
// FireTag and the throwing phase takes over in the same frame.
#include "engine/ecs/Systems.h"

namespace Dravent {

class BonusGameStartSystem final : public engine::ecs::IRunSystem {
 public:
  // For the bonus entity without FireTag: start (once, while a RunTag exists), move every flying
  // shield, and arm the fire phase when every shield is ready.
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
