#pragma once
// What every breakable thing of the course (a turret, a wall) does as its pieces are hit.
#include "engine/audio/SoundCounter.h"

namespace engine {
class Component;
}

namespace Dravent {

// Counts one hit of a piece towards breaking: a thing breaks at the hit that takes `hitsLeft` to
// 0, and counts nothing after (`counting` false). Returns whether this hit broke it.
bool CountBreakingHit(bool& counting, int& hitsLeft);

// The break itself, as the player sees and the run counts it: `points` added and shown rising
// where `broken` stands, one more in `brokenCount`, and `sound` played.
void AwardBreak(const engine::Component& broken, int points, int& brokenCount, engine::SoundId sound);

}  // namespace Dravent
