#pragma once
// The frames of a run, as every front end runs them: the window, the headless runner and the
// browser page each call DrawnFrame once per frame they draw, then draw, then let the bot look.
//
// A drawn frame runs the simulation frames (1/60 s of game time each) that the display's time asks
// for, engine::FramePacer's count; with --dt, one frame of that length instead, the model of old
// recordings. Each simulation frame, in order:
//   1. Input::BeginFrame; at the drawn frame's first simulation frame the pointer events and keys
//      that the device gave since the last drawn frame (a device gives them at drawn frames), then
//      the script's events and keys of this frame number, then the bot's pointer events;
//   2. the engine's frame (FrameLoop), or only the screens while the level is paused.
// Events taken at a drawn frame that runs no simulation frame (now and then at 120 Hz and up) wait
// for the next one. Whatever fed it, an event is recorded at the simulation frame it went in at,
// so a recording replays to the same line at any display rate.
#include <climits>
#include <string>

#include "engine/input/InputScript.h"

namespace Dravent {
struct Sight;
}

namespace deflect {

struct Startup;

// Takes a pointer event of the device (window pixels, origin top-left), for the next simulation frame.
void TakePointer(Startup& startup, engine::InputScript::Type type, float x, float y);
// Takes a key of the device ("escape", "p", "r", "focus-lost"), for the next simulation frame.
void TakeKey(Startup& startup, const std::string& key);
// Runs one drawn frame that comes `elapsed` seconds of display time after the last one: the bot's
// pointer events for it, then its simulation frames, but none past simulation frame `until`.
// Returns the physics steps that ran.
int DrawnFrame(Startup& startup, double elapsed, long until = LONG_MAX);

// Feeds one pointer event to Input now, as a window or a script would, and records it when asked.
void Feed(Startup& startup, const engine::InputScript::Event& event);
// Acts on a key now ("escape" and "p" pause and resume, "focus-lost" pauses, "r" restarts the
// level) and records it when asked.
void PressKey(Startup& startup, const engine::InputScript::KeyEvent& key);
// Runs one engine frame of dt seconds, or, while the level is paused, only lets the screens take
// the pointer. Returns the physics steps that ran.
int RunFrame(float dt);
// Looks at simulation frame `frame`, which has just run, as a player would: the frame's one look,
// kept in startup.seen, which the bot and a runner that asks which screen shows share. A second
// call for the same frame reads the same look.
const Dravent::Sight& LookAtFrame(Startup& startup, long frame);
// Shows the bot the frame just drawn (whose last simulation frame is `frame`), when there is a bot.
void ShowBot(Startup& startup, long frame);

}  // namespace deflect
