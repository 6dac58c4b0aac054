#pragma once
// Carries out deferred destructions: destroys the requested scene object, then drops the request.
#include "engine/ecs/Systems.h"

namespace Dravent {

class DestroySystem final : public engine::ecs::IRunSystem {
 public:
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
