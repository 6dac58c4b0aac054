#pragma once
// Reacts to the runner's death: the camera trails the falling body, every turret falls silent,
// the lose screen is requested and touches are no longer read; the run stops.
#include "engine/ecs/Systems.h"

namespace Dravent {

class GameOverSystem final : public engine::ecs::IRunSystem {
 public:
  // Consumes every GameOverTag entity. Last in the late group, so it sees a death from anywhere
  // earlier in the frame, the physics steps' contacts included.
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
