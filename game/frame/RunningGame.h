#pragma once
// The running game: everything of a run that lives outside the scene's objects, owned here, with
// its one reset and the calls that a program drives it by. Each piece keeps the home that game code
// reads it from, and only Reset puts them all back together, so that a program's start and every
// test fixture begin from the same state and no piece is forgotten:
//
//   the frame clock        engine::Time, advanced by engine::FrameLoop
//   the scenes             engine::SceneManager: the active scene, a load asked for, the loader
//   the pointer and screen engine::Input: the one screen size, which the cameras read too
//   level, scene, points   Services, and the sound effects counted (Services::sound)
//   the level's counters   RunStats::Current()
//   the pause              Paused() here; the pause screen grants and lifts it
//
// What is configuration rather than a run's state (registered types, the object layers, the
// preferences' folder) is not reset here.
#include <string_view>

namespace Dravent {

class RunningGame {
 public:
  // A phone's portrait screen, the size a run has unless told otherwise.
  static constexpr int kScreenWidth = 1080;
  static constexpr int kScreenHeight = 1920;

  // Back to a program that has just started: no scene and no loader, the clock at zero, level,
  // scene and points 0, no sound counted, the counters empty, not paused, no pointer held, and a
  // screen of width by height pixels.
  static void Reset(int screenWidth = kScreenWidth, int screenHeight = kScreenHeight);

  // Whether the active scene's level is paused: while it is, Frame runs only the screens.
  static bool Paused();
  // One simulation frame of dt seconds: the engine's frame, or, while paused, only the screens'
  // canvases turning this frame's press and release into clicks. Returns the physics steps run.
  static int Frame(float dt);
  // Acts on a key, named as an input script names it: "escape" and "p" pause and resume,
  // "focus-lost" pauses, "r" plays the level again. False for a name the game has no use for.
  static bool PressKey(std::string_view key);

 private:
  friend class PauseMenu;  // grants and lifts the pause, as only the level's screens know when it may be
  static inline bool paused_ = false;
};

}  // namespace Dravent
