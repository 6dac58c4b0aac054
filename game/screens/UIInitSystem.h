#pragma once
// Prepares the screens at start-up: hands the world to every panel, loads the stored points,
// starts the input controller, opens the start screen behind a fade and reports the level start.
#include "engine/ecs/Systems.h"

namespace Dravent {

class UIInitSystem final : public engine::ecs::IInitSystem {
 public:
  void Init(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
