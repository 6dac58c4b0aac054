#pragma once
// Frame timing. Set by the frame loop; read by everything else.
namespace engine {

struct Time {
  // Seconds of the current frame: 1/60 s in a simulation frame (FrameLoop::kFrameTime), whatever
  // the display's rate; inside physics steps it reads the fixed step.
  static inline float deltaTime = 0.0f;
  // Length of one physics step.
  static inline float fixedDeltaTime = 0.02f;
  // A frame of a run that sets its own frame time (--dt) never advances the game by more than this.
  static inline float maximumDeltaTime = 1.0f / 3.0f;
  // Seconds of game time since the engine started, advanced once per frame.
  static inline double time = 0.0;
  // Seconds of simulated physics time.
  static inline double fixedTime = 0.0;
  // Frames run so far.
  static inline long frameCount = 0;
  // True while physics steps run.
  static inline bool inFixedStep = false;
  // Float sums of frame times drift; a step or wait that is due to within this is due.
  static constexpr double kEpsilon = 1e-6;
};

}  // namespace engine
