#pragma once
// What a run reports: the summary line that a headless run prints at its end and a browser page
// shows, read from the active scene's world and screens and from RunStats.
#include <string>

namespace Dravent {

// One JSON line describing the run so far: frames, scene (build index), level, points, hp,
// state ("start", "running", "bonus", "won" or "lost") and the run's counters (bullets fired,
// returned and hitting the runner; turrets and walls in all and broken; shields thrown in the
// bonus game; men in all and felled; the points the bonus game paid, which the points include),
// read from the active scene's world and screens and from RunStats.
std::string DescribeRun(long frames);
// The line a run prints (headless, or in a browser page): DescribeRun's keys, then what the player
// would have heard, "sounds": {"shot": n, ...}, then the level's own run, "level_frames" (frames
// since the level began, paused ones not counted) and "level_points" (the points it earned): keys
// are added after the others, so that every key before them reads as it always did.
std::string SummaryLine(long frames);

}  // namespace Dravent
