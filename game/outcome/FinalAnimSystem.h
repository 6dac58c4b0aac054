#pragma once
// Plays the win: the run stops, the runner's animator switches to its win animation, the camera
// glides to a point above and behind the runner, and the win screen is due one second later.
#include "engine/ecs/Systems.h"

namespace Dravent {

class FinalAnimSystem final : public engine::ecs::IRunSystem {
 public:
  // Consumes every FinalAnimTag entity.
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
