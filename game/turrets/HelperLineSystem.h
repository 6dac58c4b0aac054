#pragma once
// Shows each firing turret's aim line on a shield of the turret's colour that stands between the
// turret and the runner, pointing where that shield sends such a bullet back; removes the line
// for good once the runner is near the turret. Lines are left as they are while nothing runs.
#include "engine/ecs/Systems.h"

namespace Dravent {

class HelperLineSystem final : public engine::ecs::IRunSystem {
 public:
  // Runs second in the late group, after TurelSystem.
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
