#pragma once
// The physics of released wall and turret pieces, on every physics step: a piece still held in
// place is let go; while any piece waits to be blown away, every loose piece is blasted from its
// own centre; otherwise a piece lies out its delay, then shrinks and fades for one second and is
// destroyed with its entity. A loose piece near the runner skips its delay and stops counting as
// a wall, so debris at the runner's feet never kills.
#include "engine/ecs/Systems.h"

namespace Dravent {

class WallsBreakingSystem final : public engine::ecs::IRunSystem {
 public:
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
