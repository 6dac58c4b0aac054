#pragma once
// The game's sound effects by name. The order is the order of the headless summary's "sounds"
// object, so new sounds go at the end.
#include <cstddef>

namespace engine {

enum class SoundId : unsigned char {
  Shot,          // a turret fires one bullet
  Return,        // a shield of the bullet's colour sends it back
  HitRunner,     // a bullet reaches the runner
  PieceBreak,    // a returned bullet knocks a piece out of a wall or turret
  TurretBroken,  // a turret's last piece goes
  WallBroken,    // a wall's last piece or last model goes
  Finish,        // the runner enters the finish zone
  Throw,         // a shield is thrown in the bonus game
  Win,           // the final animation starts
  Loss,          // the run is over
  Button,        // a screen's button is clicked
  BonusTarget,   // a thrown shield takes a bonus target
};

inline constexpr std::size_t kSoundCount = static_cast<std::size_t>(SoundId::BonusTarget) + 1;

// The sound's key in summaries: "shot", "return", "hit_runner", ...
const char* SoundName(SoundId id);

}  // namespace engine
