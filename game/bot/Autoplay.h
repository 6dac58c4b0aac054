#pragma once
// The autoplay bot: plays a level through the pointer alone, held to a person's limits.
//
// Each frame the runner calls See with what the frame just showed, then Act at the top of the
// next frame for the pointer events to feed (the same engine::Input calls an input script
// makes). The limits hold by construction:
//   - reaction: Act decides from the newest sight that is at least kReaction seconds old, and
//     knows of the ring's turn since then only what its own finger did;
//   - finger speed: a move, and a lifted finger's travel to its next press, covers at most
//     kFingerSpeed pixels a second (scaled from a 1080-pixel-wide screen);
//   - one pointer: downs and ups alternate, a press frame carries no move, and a release and
//     the next press are never in the same frame.
//
// Steering: for the soonest bullet that will meet the ring, the shield of its colour is turned
// to the bisector of the bullet's way back to its turret and the return's target (the turret,
// its man beside the road, or straight ahead while a wall stands between), so the mirrored
// bullet flies there. With nothing incoming, the nearest firing turret is faced the same way.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "engine/input/InputScript.h"
#include "game/bot/Sight.h"

namespace Dravent {

class Autoplay {
 public:
  static constexpr double kReaction = 0.15;      // seconds
  static constexpr float kFingerSpeed = 3000;    // pixels a second at 1080 wide
  static constexpr float kGain = 0.1696f;        // ring degrees per pixel of drag at 1080 wide
  static constexpr double kTapHold = 2.0 / 60;   // seconds a tap holds the finger down

  // A bot for a screen of width by height pixels.
  Autoplay(int width, int height);

  // A new scene (a level started, restarted, reloaded): forgets what it saw and planned, and
  // rests its finger where a fresh bot's is; a finger still down is lifted at the next Act.
  // `seed` is the scene's own, the same however the level was entered.
  void BeginScene(uint64_t seed);
  // Remembers what the frame that just ran showed.
  void See(Sight sight);
  // The pointer events to go in at simulation frame `frame`, decided at a drawn frame at game time
  // `time`, `dt` seconds of display time after the last drawn frame (the finger's time to move);
  // window pixels, origin top-left. At a display faster than the game several drawn frames may
  // act before one simulation frame: their events go in together, and a press and a release are
  // still never in one frame.
  std::vector<engine::InputScript::Event> Act(long frame, double time, double dt);

 private:
  struct Target {
    int colorId = 0;
    float yaw = 0;
  };
  const Sight* Reactable(double time) const;
  bool Choose(const Sight& s, Target& out) const;
  void Steer(const Sight& s, long frame, double dt, std::vector<engine::InputScript::Event>& out);
  void Tap(long frame, float x, float y, std::vector<engine::InputScript::Event>& out);
  void Press(long frame, float x, float y, std::vector<engine::InputScript::Event>& out);
  void Release(long frame, std::vector<engine::InputScript::Event>& out);

  int width_, height_;
  float scale_;  // screen pixels per pixel of a 1080-wide screen
  std::deque<Sight> seen_;
  // The ring's turn that each of the finger's moves asked for, by frame.
  std::deque<std::pair<long, float>> turned_;
  bool held_ = false;
  float x_, y_;
  double time_ = 0;         // the game time of the Act under way
  long lastEdge_ = -1000;   // simulation frame of the last press or release
  double lastEdgeTime_ = -1e9;          // and its game time
  std::optional<double> tapUp_;         // a tap's release is due at this game time
  double nextTap_ = 0;                  // no new bonus throw before this game time
  Sight::Screen tappedOn_ = Sight::Screen::None;  // the screen the last one-off tap was for
};

}  // namespace Dravent
