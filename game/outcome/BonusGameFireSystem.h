#pragma once
// The bonus game's throwing phase: every tap starts the runner's throw, whose first animation
// event takes the next shield into the hand and whose second throws it forward. Shields go from
// the last of the ring to the first; the aim line shows the colour of the one the next tap throws.
// 1.5 s after the last take the final animation is due.
#include "engine/ecs/Systems.h"

namespace Dravent {

// How long after the last take the final animation is due (also when a level has no shields to throw).
inline constexpr float kBonusFinalAnimDelay = 1.5f;

class BonusGameFireSystem final : public engine::ecs::IRunSystem {
 public:
  // For the bonus entity with FireTag: arm, tap, take, throw, line back, in that order.
  void Run(engine::ecs::Systems& systems) override;
};

}  // namespace Dravent
