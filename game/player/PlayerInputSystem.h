#pragma once
// Turns the aim object's displacement since the press into one InputData per frame of a drag.
#include "engine/ecs/Systems.h"

namespace Dravent {

class PlayerInputSystem final : public engine::ecs::IRunSystem {
 public:
  // For every aim and every live press: one new InputData entity with the aim's x/y displacement.
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
