#pragma once
// What a run has done so far, counted by the game as it happens, for the headless summary and
// the tools that read it. Reset when a level scene starts, so each level counts on its own.

namespace Dravent {

struct RunStats {
  int bulletsFired = 0;      // bullets a turret launched
  int bulletsReturned = 0;   // bullets a shield of their colour sent back
  int bulletsHitRunner = 0;  // bullets that reached the runner
  int turretsTotal = 0;      // turrets wired at start-up
  int turretsBroken = 0;     // turrets broken by returned bullets
  int wallsTotal = 0;        // walls and staged walls wired at start-up
  int wallsBroken = 0;       // walls broken to the last hit or the last model
  int shieldsThrown = 0;     // shields thrown in the bonus game
  int menTotal = 0;          // turret men on active objects at start-up
  int menFelled = 0;         // turret men shot down
  int bonusPoints = 0;       // points that thrown shields earned in the bonus game (in the points too)
  long frames = 0;           // frames the level has run, not counting paused ones
  int pointsAtStart = 0;     // the player's points when the level started

  // The counters of the level scene that is running.
  static RunStats& Current() {
    static RunStats stats;
    return stats;
  }
  static void Reset() { Current() = RunStats{}; }
};

}  // namespace Dravent
