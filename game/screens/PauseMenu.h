#pragma once
// The pause screen, and the pause itself. While paused the level's frames are not run at all:
// no physics step, no timer, routine, animation, particle or bullet moves, and the clock and the
// random source stand still, so a run resumed is the run that would have been without the pause.
// Only the screens' buttons still take the pointer (PausedFrame), so that the pause screen and
// the settings it opens can be used.
//
// The pause itself is the running game's (RunningGame::Paused): paused, a frame calls PausedFrame
// instead of running the level. A pause is asked for by the play screen's pause button, Esc or P in a window, or the
// window losing the focus; it is granted only while the level is being played (the play screen
// is up and neither the win nor the lose screen is).
#include <vector>

#include "game/screens/UIController.h"

namespace engine {
class Scene;
}

namespace Dravent {

class PauseMenu : public engine::ComponentT<PauseMenu, UIController> {
 public:
  engine::Handle<UIController> settings;  // the settings screen that the settings button opens
  // Panels drawn under the pause screen that would show through it (the first-play hint): their
  // content is put away while paused and back on resume, as it was.
  std::vector<engine::Handle<UIController>> covers;

  // Button handlers.
  void PauseButton();     // the play screen's pause button
  void ResumeButton();    // back to the run where it stood
  void RestartButton();   // plays the level again from the stored points, as the lose screen's retry
  void SettingsButton();  // opens the settings over the pause screen

  // Whether the level is being played, so that a pause may be granted.
  bool CanPause() const;

  // ---- For the running game's frame and its keys (RunningGame).

  // Whether the active scene's level is paused.
  static bool IsPaused();
  // Pauses the active scene's level when it can be paused; true when it is paused afterwards.
  static bool Pause();
  // Resumes a paused level (hiding the pause and settings screens).
  static void Resume();
  // Esc and P: pause, or resume when paused.
  static void Toggle();
  // R: plays the active level again (resuming first), when the active scene is a level.
  static void Restart();
  // A frame while paused: the screens' canvases turn this frame's press and release into
  // clicks; nothing else runs.
  static void PausedFrame(engine::Scene& scene);

  void Awake() override;
  void OnDestroy() override;

 private:
  static PauseMenu* Active();
  std::vector<engine::Handle<engine::GameObject>> putAway_;  // covered panels' content, to bring back
};

}  // namespace Dravent
