#pragma once
// Which screen a person sees, by one rule that the run's summary line, the autoplay bot and the
// browser page all read: a panel shows while its container is active in the hierarchy, so a panel
// switched on under an inactive parent is not showing.
#include "engine/ecs/World.h"

namespace Dravent {

class UIObjects;

enum class Screen { None, Start, Running, Bonus, Won, Lost };

// The screen on top: the outcome screens first (a decided level may still hold a run or a bonus
// game for a frame or two), then the start screen, then the bonus game (its hint panel, or its
// record in the world), else the run.
Screen CurrentScreen(const UIObjects& ui, const engine::ecs::World& world);

}  // namespace Dravent
