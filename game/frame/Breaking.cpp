/*
 * Counts hits down to a break and rewards it, keeping the tallies in variables the caller owns.
 */
#include "game/frame/Breaking.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/frame/Services.h"
#include "game/screens/PlayMenu.h"

namespace Dravent {

bool CountBreakingHit(bool& counting, int& hitsLeft) {
  if (!counting) return false;
  hitsLeft -= 1;
  if (hitsLeft > 0) return false;
  // Starting from hitsLeft 2, only the second hit gets here.
  counting = false;
  return true;
}

// Has no guard against repeats: a second call pays and counts again.
void AwardBreak(const engine::Component& broken, int points, int& brokenCount, engine::SoundId sound) {
  Services::AddPoints(points);
  ShowEarnedPoints(broken.scene(), broken.transform().position(), points);
  brokenCount += 1;
  Services::sound.Play(sound);
}

}  // namespace Dravent
