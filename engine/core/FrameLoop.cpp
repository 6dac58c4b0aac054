#include "engine/core/FrameLoop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine {

void FrameLoop::Reset() {
  accumulator_ = 0.0;
  lastScene_ = nullptr;
  Time::time = 0.0;
  Time::fixedTime = 0.0;
  Time::frameCount = 0;
  Time::deltaTime = 0.0f;
}

int FrameLoop::Frame(float dt) {
  // A NaN would pass the clamp and poison the clock for good.
  if (!(dt > 0.0f)) dt = 0.0f;
  dt = std::min(dt, Time::maximumDeltaTime);
  ++Time::frameCount;
  Time::time += dt;
  Scene* s = SceneManager::GetActiveScene();
  // Compared, never followed: the last scene may be gone.
  if (s != lastScene_) accumulator_ = 0.0;
  lastScene_ = s;
  int steps = 0;
  accumulator_ += dt;
  const double fixed = Time::fixedDeltaTime;
  if (s) {
    SceneManager::inFrame_ = true;
    Time::inFixedStep = true;
    Time::deltaTime = Time::fixedDeltaTime;
    while (accumulator_ + Time::kEpsilon >= fixed) {
      accumulator_ -= fixed;
      s->RunFixedStep(Time::fixedDeltaTime);
      Time::fixedTime += fixed;
      ++steps;
    }
    Time::inFixedStep = false;
    Time::deltaTime = dt;
    s->RunStartAndUpdate(dt);
    s->RunLateUpdate(dt);
    s->EndFrame();
    SceneManager::inFrame_ = false;
  } else {
    accumulator_ = 0.0;
    Time::deltaTime = dt;
  }
  SceneManager::ApplyPendingLoad();
  return steps;
}

int FramePacer::Due(double elapsed) {
  if (!started_) {
    started_ = true;
    return 1;
  }
  if (elapsed > 0) owed_ += elapsed;
  // Display clocks and sums of 1/H drift by far less than this share of a frame.
  constexpr double kSlack = 1e-6;
  const double frame = FrameLoop::kFrameSeconds;
  const double due = std::floor(owed_ / frame + kSlack);
  if (due > kMostFrames) {
    owed_ = 0.0;
    return kMostFrames;
  }
  owed_ = std::max(0.0, owed_ - due * frame);
  return static_cast<int>(due);
}

}  // namespace engine
