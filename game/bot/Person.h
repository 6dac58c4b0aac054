#pragma once
// The people the autoplay bot plays as. A profile names a kind of player by the figures that set
// people apart at this game: how fast they react, how fast and how well they drag, how long they
// take to tap a screen that asks for it. A run's seed samples one person of a profile (people of a
// kind differ), and each level's own seed draws that person's tries (one decision's reaction, its
// aim, one drag's speed), so that a table of runs over seeds reads like a crowd of players.
//
// Figures are for a 1080x1920 screen; the bot scales drags to its own width.
//
//   expert  reacts in about 150 ms, drags up to 3000 px/s, aims within a degree or two
//   casual  about 250 ms, drags up to about 2000 px/s, aims within a few degrees, now and then late
//   novice  about 400 ms, drags up to about 1400 px/s, aims within several degrees, often late,
//           and takes a while to tap a screen
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Dravent {

struct Person {
  std::string name;
  // Seconds from seeing something new to acting on it: one decision's reaction is drawn about
  // the person's mean with this spread, never below the floor; a late one adds about lateBy.
  double reaction = 0.15;
  double reactionSpread = 0.02;
  double reactionFloor = 0.12;
  double lateChance = 0;
  double lateBy = 0;
  // Pixels a second at 1080 wide: a drag moves at a speed between these, drawn per decision.
  float dragSpeedLow = 2400;
  float dragSpeed = 3000;
  // Degrees: the spread of where a decision puts the shield, about where it should go.
  float aimError = 1.0f;
  // Seconds from a start or continue screen showing to the tap, drawn between these.
  double tapDelayLow = 0.2;
  double tapDelay = 0.6;
  // Between people of a profile: each person's reaction, drag speed and aim vary by up to this
  // share of the profile's.
  double peopleVary = 0.1;
};

// The profiles by name, expert first (the bot's default).
const std::vector<Person>& Profiles();
// The profile named `name`, or null.
const Person* FindProfile(std::string_view name);
// The names of the profiles, "expert|casual|novice".
std::string ProfileNames();
// One person of a profile, drawn for a run's seed.
Person SamplePerson(const Person& profile, uint64_t seed);

// A small random source of the bot's own, so that its draws are the same on every platform and
// apart from the game's: splitmix64 and Box-Muller.
class BotRandom {
 public:
  explicit BotRandom(uint64_t seed = 1) : state_(seed) {}
  uint64_t Next();
  // Uniform in [lo, hi).
  double Uniform(double lo, double hi);
  // Normal about mean with this spread (standard deviation).
  double Normal(double mean, double spread);
  // True with this chance.
  bool Chance(double p) { return Uniform(0, 1) < p; }

 private:
  uint64_t state_;
};

}  // namespace Dravent
