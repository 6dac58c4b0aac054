#pragma once
// The frame, as every front end runs it: the window (WindowRunner.cpp), the headless runner
// (HeadlessRunner.cpp) and the browser page (web/main.cpp) each call PlayFrame once per frame they
// show. What differs between them is only where input comes from (a window's or a page's events,
// taken with TakePointer and TakeKey in InputFeed.h; an input script; the bot) and where the
// picture goes (a window, a canvas, the null backend). One drawn frame, in order:
//
//   1. input in, at its first simulation frame: the device's pointer events and keys since the
//      last drawn frame, the script's events and keys of that frame number, the bot's pointer
//      events (InputFeed.h); later simulation frames of the same drawn frame get the script's;
//   2. the simulation frames (1/60 s of game time each) that the display's time asks for,
//      engine::FramePacer's count; with --dt, one frame of that length instead, the model of old
//      recordings. Each is the running game's frame (Dravent::RunningGame::Frame): the engine's
//      frame, or only the screens while the level is paused;
//   3. the bot's look at the last simulation frame that ran, which it acts on at the next drawn
//      frame, as a person reacts to what was shown;
//   4. the picture out: the active scene drawn at the screen's size, which drawing only reads.
//
// Events taken at a drawn frame that runs no simulation frame (now and then at 120 Hz and up) wait
// for the next one. Whatever fed it, an event is recorded at the simulation frame it went in at,
// so a recording replays to the same line at any display rate.
#include <climits>

#include "app/InputFeed.h"

namespace engine {
class RenderBackend;
}
namespace Dravent {
struct Sight;
}

namespace deflect {

struct Startup;

// Plays one drawn frame that comes `elapsed` seconds of display time after the last one, drawn
// by `picture`, but runs no simulation frame past number `until`. Returns the physics steps run.
int PlayFrame(Startup& startup, double elapsed, engine::RenderBackend& picture, long until = LONG_MAX);

// The pieces of PlayFrame, for the runners that ask more of a frame and for benchmarks.

// Steps 1 and 2: the bot's pointer events for the drawn frame, then its simulation frames.
int DrawnFrame(Startup& startup, double elapsed, long until = LONG_MAX);
// One simulation frame of dt seconds, the running game's (paused, only the screens). Returns the
// physics steps that ran.
int RunFrame(float dt);
// Looks at simulation frame `frame`, which has just run, as a player would: the frame's one look,
// kept in startup.seen, which the bot and a runner that asks which screen shows share. A second
// call for the same frame reads the same look.
const Dravent::Sight& LookAtFrame(Startup& startup, long frame);
// Step 3: shows the bot the frame just run (whose last simulation frame is `frame`), when there is a bot.
void ShowBot(Startup& startup, long frame);

}  // namespace deflect
