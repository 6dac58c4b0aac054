#pragma once
// Input into the running game, from wherever it comes: a device (window or page), an input
// script, the bot. Everything goes through Feed and PressKey, so that a recording keeps what acted
// on the run, whatever gave it, at the simulation frame it went in at.
#include <string>

#include "engine/input/InputScript.h"

namespace deflect {

struct Startup;

// Takes a pointer event of the device (window pixels, origin top-left), for the next simulation frame.
void TakePointer(Startup& startup, engine::InputScript::Type type, float x, float y);
// Takes a key of the device, named as an input script names it ("escape", "p", "r",
// "focus-lost"), for the next simulation frame.
void TakeKey(Startup& startup, const std::string& key);

// The input of the simulation frame about to run (number startup.frame): at the first of a drawn
// frame the device's taken events and keys, then the script's events and keys of that frame,
// then, at the first again, the bot's pointer events.
void FeedSimulationFrame(Startup& startup, bool firstOfDrawn);
// Feeds one pointer event to Input now, as a window or a script would, and records it when asked.
void Feed(Startup& startup, const engine::InputScript::Event& event);
// Acts on a key now (Dravent::RunningGame::PressKey) and records it when asked.
void PressKey(Startup& startup, const engine::InputScript::KeyEvent& key);

}  // namespace deflect
