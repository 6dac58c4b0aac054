#pragma once
// The one call that readies the game for the engine. What a run reports is in RunSummary.h,
// which this brings in for the front ends that do both.
#include "game/frame/RunSummary.h"

namespace Dravent {

// Registers the engine's and the game's types with the type registry and installs the default analytics sink
// (analytics.jsonl in the data directory, resolved at each event). Call once, before the first
// scene loads; calling again is harmless.
void InstallGame();

}  // namespace Dravent
