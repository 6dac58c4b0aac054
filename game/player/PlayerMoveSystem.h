#pragma once
// Moves the runner along world +z while the run lasts.
#include "engine/ecs/Systems.h"

namespace Dravent {

class PlayerMoveSystem final : public engine::ecs::IRunSystem {
 public:
  // Once per RunTag entity: the runner advances playerSpeed * speedMult * frame time along +z.
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
