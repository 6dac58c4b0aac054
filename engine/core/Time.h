#pragma once
// Frame timing. Set by the frame loop; read by everything else.
namespace engine {

struct Time {
  // Seconds of the current frame; inside physics steps it reads the fixed step.
  static inline float deltaTime = 0.0f;
  // Length of one physics step.
  static inline float fixedDeltaTime = 0.02f;
  // A frame never advances the game by more than this, however long it took.
  static inline float maximumDeltaTime = 1.0f / 3.0f;
  // Seconds since the engine started, advanced once per frame.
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
