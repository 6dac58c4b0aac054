#pragma once
// The autoplay bot: plays a level through the pointer alone, as a person of a profile would
// (Person.h), held to that person's limits.
//
// Each drawn frame the runner calls Act for the pointer events to feed at the next simulation
// frame (the same engine::Input calls an input script makes), and See with what the drawn frame
// showed. The limits hold by construction:
//   - reaction: Act decides from the newest sight at least one reaction old, and knows of the
//     ring's turn since then only what its own finger did. A decision is a new thing to answer
//     (a bullet or turret of another colour or from another turret, a screen to tap); each
//     draws the person's reaction anew, which is how long the view lags from then on. The view
//     never goes back in time: a longer reaction holds it still until the lag is made up;
//   - aim: each bullet answered puts the shield off where it should go by a drawn error (a person
//     aims each one anew, so the misses of a burst scatter);
//   - finger speed: a lifted finger's travel to its next press covers at most the decision's
//     drag speed (scaled from a 1080-pixel-wide screen), never above the profile's; a move of
//     the held finger covers that over the player's turn scale, so that quick turning turns
//     the ring as fast as the standard does, with a drag as much shorter;
//   - taps: a start or continue screen is tapped a drawn delay after it showed;
//   - one pointer: downs and ups alternate, a press frame carries no move, and a release and
//     the next press are never in the same frame.
// Draws come from the bot's own random source: the person from the run's seed at construction,
// their tries from each scene's seed (BeginScene), so a level plays alike however it is entered.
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
#include "game/bot/Person.h"
#include "game/bot/Sight.h"

namespace Dravent {

class Autoplay {
 public:
  static constexpr float kGain = 0.1696f;        // ring degrees per pixel of drag at 1080 wide, standard turning
  static constexpr double kTapHold = 2.0 / 60;   // seconds a tap holds the finger down

  // A bot for a screen of width by height pixels, playing as a person of `profile` drawn for
  // the run's seed (the expert by default).
  Autoplay(int width, int height, const Person& profile = Profiles().front(), uint64_t seed = 1);

  // A new scene (a level started, restarted, reloaded): forgets what it saw and planned, and
  // rests its finger where a fresh bot's is; a finger still down is lifted at the next Act.
  // `seed` is the scene's own, the same however the level was entered: it draws this try.
  void BeginScene(uint64_t seed);
  // Remembers what the frame that just ran showed.
  void See(Sight sight);
  // The pointer events to go in at simulation frame `frame`, decided at a drawn frame at game time
  // `time`, `dt` seconds of display time after the last drawn frame (the finger's time to move);
  // window pixels, origin top-left. At a display faster than the game several drawn frames may
  // act before one simulation frame: their events go in together, and a press and a release are
  // still never in one frame.
  std::vector<engine::InputScript::Event> Act(long frame, double time, double dt);

  // The person the bot plays as.
  const Person& person() const { return person_; }

 private:
  struct Target {
    int colorId = 0;
    int source = -1;  // the turret whose bullet or whose aim is answered
    float yaw = 0;
    float meetIn = 1e9f;  // seconds until the answered bullet meets the ring; large for a turret's aim
  };
  // What the bot is answering now, and how.
  struct Decision {
    bool made = false;
    int colorId = 0, source = -1;
    float yaw = 0;        // where the shield should go, as last seen
    float aim = 0;        // degrees off that: the error of the bullet answered now
    float meetIn = 1e9f;  // the answered bullet's time to meet the ring, as last seen
    float dragSpeed = 0;  // pixels a second at 1080 wide
  };
  const Sight* View(double time);
  bool Choose(const Sight& s, Target& out) const;
  void Decide(const Target& t);
  double DrawReaction();
  void Steer(const Sight& s, long frame, double dt, std::vector<engine::InputScript::Event>& out);
  void OneOff(Sight::Screen screen, long frame, float x, float y, std::vector<engine::InputScript::Event>& out);
  void Tap(long frame, float x, float y, std::vector<engine::InputScript::Event>& out);
  void Press(long frame, float x, float y, std::vector<engine::InputScript::Event>& out);
  void Release(long frame, std::vector<engine::InputScript::Event>& out);

  int width_, height_;
  float scale_;  // screen pixels per pixel of a 1080-wide screen
  Person profile_, person_;
  BotRandom draw_;
  std::deque<Sight> seen_;
  double lag_;              // seconds the view lags: the reaction of the decision under way
  double viewTime_ = -1e9;  // the game time the view shows; never goes back
  Decision decision_;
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
  Sight::Screen waitingOn_ = Sight::Screen::None; // a screen seen and not yet tapped
  double tapAt_ = 0;                    // when that tap is due
};

}  // namespace Dravent
