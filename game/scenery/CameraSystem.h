#pragma once
// The camera rig trails its target at the configured offset, smooth-damped rather than attached.
#include "engine/ecs/Systems.h"
#include "engine/math/Vec3.h"

namespace Dravent {

class CameraSystem final : public engine::ecs::IInitSystem, public engine::ecs::IRunSystem {
 public:
  // Smoothing velocity, shared by every target and kept across retargeting so a switch glides.
  engine::Vec3 currentVelocity;

  // Creates the one follow target: the runner, with the configured smoothing time.
  void Init(engine::ecs::Systems& systems) override;
  // Smooth-damps the rig towards each target's position plus the offset (world axes).
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
