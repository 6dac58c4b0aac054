/*
 * Suspending only records in the coroutine's promise what it waits for: a later frame, or a game
 * time.
 */
#include "engine/core/Routine.h"

#include "engine/core/Time.h"

namespace engine {

void NextFrame::await_suspend(Routine::HandleType h) const noexcept {
  h.promise().waitFrame = true;
  h.promise().frameWaited = Time::frameCount;
}

void WaitForSeconds::await_suspend(Routine::HandleType h) const noexcept {
  h.promise().waitFrame = false;
  h.promise().frameWaited = Time::frameCount;
  // At time 10.0, waiting 0.5 seconds gives 10.5.
  h.promise().resumeAt = Time::time + static_cast<double>(seconds);
}

}  // namespace engine
