#pragma once
// Chooses the 3D render scale from measured frame times: drops a step as soon
// as frames run over budget, and probes a step up only after a long calm spell,
// backing off further each time a probe turns out too slow. Works with vsync,
// where frames never come faster than the budget.
namespace engine {

class RenderScaleController {
 public:
  float minScale = 0.4f, maxScale = 1.0f, step = 0.1f;
  float targetFps = 60;

  // Feeds one frame's duration in seconds; returns the scale to use from now on.
  float Update(float frameSeconds, float currentScale);
  // Forgets the history (after a resize or a settings change).
  void Reset();

 private:
  float average_ = 0;     // smoothed frame time
  int framesSinceChange_ = 0;
  int calmFrames_ = 0;
  int probeWait_ = 120;   // calm frames before the next probe up
  bool probing_ = false;  // the last change was a probe up
};

}  // namespace engine
