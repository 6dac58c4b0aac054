#pragma once
// One frame of the engine, step by step, and the pace of frames against a display.
//
// The game advances in simulation frames of one fixed length, kFrameTime, whatever the display
// does: every behaviour, timer and routine sees a frame time of 1/60 s, so a run plays the same on
// a 30 Hz phone, a 144 Hz monitor and a headless test. A drawn frame runs the simulation frames that
// the display's time asks for (FramePacer): two at 30 Hz, one at 60, now and then none at 120 or
// 144 Hz (that drawn frame shows the latest state again), and never more than a few, so that a
// stall (a slow device, a hidden page, a debugger) slows the game down instead of stepping it far.
namespace engine {

class Scene;

// The frame loop: one call per frame, in the order physics steps, start and per-frame steps with
// routines, late steps, end of frame (destruction, scene load).
class FrameLoop {
 public:
  // The length of a simulation frame, in seconds: as the display's clock counts it, and as the
  // frame time that the game's steps read.
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  static constexpr float kFrameTime = static_cast<float>(kFrameSeconds);

  // Runs one simulation frame of kFrameTime. Returns the number of physics steps that ran.
  static int SimulationFrame() { return Frame(kFrameTime); }
  // Runs one frame of dt seconds (capped at Time::maximumDeltaTime): the frame of a run that sets
  // its own frame time (--dt, tests). Returns the number of physics steps that ran.
  static int Frame(float dt);
  // Resets the clock and the physics accumulator (start-up, tests).
  static void Reset();

 private:
  static inline double accumulator_ = 0.0;
  // The scene of the last frame: a new scene starts with an empty physics accumulator, so that its
  // first frame runs the same physics steps however the scene was reached.
  static inline const Scene* lastScene_ = nullptr;
};

// Turns drawn frames into simulation frames. The first drawn frame runs one; each later one runs
// those that came due in the display time since the last, at most kMostFrames; time past that is
// dropped, not caught up.
class FramePacer {
 public:
  static constexpr int kMostFrames = 4;

  // The simulation frames due at a drawn frame that comes `elapsed` seconds after the last one
  // (the first drawn frame's elapsed is not read). A negative or NaN elapsed counts as 0.
  int Due(double elapsed);
  // Back to before the first drawn frame.
  void Reset() { *this = FramePacer(); }

 private:
  bool started_ = false;
  double owed_ = 0.0;  // display seconds not yet run as simulation frames
};

}  // namespace engine
