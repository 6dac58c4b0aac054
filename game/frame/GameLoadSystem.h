#pragma once
// Wires the scene's behaviours to the world once, during start-up: the runner, the finish zone,
// the turrets (numbered by their place in the found list), the walls and the distance-switched
// scenery.
#include "engine/ecs/Systems.h"

namespace Dravent {

class GameLoadSystem final : public engine::ecs::IInitSystem {
 public:
  void Init(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
