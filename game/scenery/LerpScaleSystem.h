#pragma once
// Timed tween of an object's local scale, driven by LerpScaleData records.
#include "engine/ecs/Systems.h"

namespace Dravent {

class LerpScaleSystem final : public engine::ecs::IRunSystem {
 public:
  // Starts new tweens (captures their duration, marks them active), then advances every active
  // one; a finished tween, or one whose object is gone, loses its components.
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
