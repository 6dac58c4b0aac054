#pragma once
// Turns the screen requests (play, win, lose) into screen changes, once per request.
#include "engine/ecs/Systems.h"

namespace Dravent {

class UISystem final : public engine::ecs::IRunSystem {
 public:
  bool isStarted = false;  // no step reads or writes it
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
