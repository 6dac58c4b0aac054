#pragma once
// One frame of the engine, step by step.
namespace engine {

// The frame loop: one call per frame, in the order physics steps, start and
// per-frame steps with routines, late steps, end of frame (destruction, scene load).
class FrameLoop {
 public:
  // Runs one frame of dt seconds (capped at Time::maximumDeltaTime). Returns the
  // number of physics steps that ran.
  static int Frame(float dt);
  // Resets the clock and the physics accumulator (start-up, tests).
  static void Reset();

 private:
  static inline double accumulator_ = 0.0;
};

}  // namespace engine
