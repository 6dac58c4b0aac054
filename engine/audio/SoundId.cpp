/*
 * Maps each effect to a string literal, so the returned pointer stays valid for the whole run and
 * is never freed.
 */
#include "engine/audio/SoundId.h"

namespace engine {

const char* SoundName(SoundId id) {
  switch (id) {
    case SoundId::Shot: return "shot";
    case SoundId::Return: return "return";
    case SoundId::HitRunner: return "hit_runner";
    case SoundId::PieceBreak: return "piece";
    case SoundId::TurretBroken: return "turret_broken";
    case SoundId::WallBroken: return "wall_broken";
    case SoundId::Finish: return "finish";
    case SoundId::Throw: return "throw";
    case SoundId::Win: return "win";
    case SoundId::Loss: return "loss";
    case SoundId::Button: return "button";
    case SoundId::BonusTarget: return "bonus_target";
  }
  // Reached only by a value outside the enumerators, such as a cast of 12, since BonusTarget is
  // 11.
  return "unknown";
}

}  // namespace engine
