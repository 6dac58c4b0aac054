#pragma once
// Turns the shield ring about its vertical axis from the drag samples of this frame.
#include "engine/ecs/Systems.h"
#include "engine/math/Vec3.h"

namespace Dravent {

class ShieldsSystem final : public engine::ecs::IRunSystem {
 public:
  // The ring's world Euler angles as they stood in the last frame without a drag sample. A drag
  // is measured from its press, so every sample of it is applied to this frozen angle.
  engine::Vec3 currentRotation;

  // Consumes every InputData entity; sets the ring's yaw to currentRotation plus the sample's turn.
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
