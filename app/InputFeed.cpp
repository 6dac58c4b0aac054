/*
 * Carries pointer events and keys from a device, a script and the bot into the game, one
 * simulation frame at a time. Device and bot events wait in queues on Startup, which the first
 * simulation frame of a drawn frame empties; script input is picked by its frame number instead.
 * While recording, what goes in is also kept for the recording.
 */
#include "app/InputFeed.h"

#include "app/Startup.h"
#include "engine/input/Input.h"
#include "game/frame/RunningGame.h"

namespace deflect {

namespace {

// The script's pointer events and keys of simulation frame `frame`.
void FeedScript(Startup& startup, long frame) {
  if (!startup.script) return;
  // Feed is what adds an event to startup.recorded, so a recording run sends the script's events
  // through it one by one.
  if (startup.recording) {
    for (const auto& e : startup.script->events())
      if (e.frame == frame) Feed(startup, e);
  } else {
    startup.script->Apply(frame);
  }
  for (const auto& k : startup.script->keys())
    if (k.frame == frame) PressKey(startup, k);
}

}  // namespace

void TakePointer(Startup& startup, engine::InputScript::Type type, float x, float y) {
  startup.devicePointer.push_back({startup.frame, type, x, y});
}

void TakeKey(Startup& startup, const std::string& key) { startup.deviceKeys.push_back(key); }

void FeedSimulationFrame(Startup& startup, bool firstOfDrawn) {
  engine::Input::BeginFrame();
  const long frame = startup.frame;
  if (firstOfDrawn) {
    for (auto e : startup.devicePointer) {
      // The frame it goes in at replaces whatever frame the event carried, since a recording
      // replays by this number.
      e.frame = frame;
      Feed(startup, e);
    }
    startup.devicePointer.clear();
    for (const std::string& k : startup.deviceKeys) PressKey(startup, {frame, k});
    startup.deviceKeys.clear();
  }
  FeedScript(startup, frame);
  if (firstOfDrawn) {
    for (auto e : startup.botPointer) {
      e.frame = frame;
      Feed(startup, e);
    }
    startup.botPointer.clear();
  }
}

void Feed(Startup& startup, const engine::InputScript::Event& e) {
  using Type = engine::InputScript::Type;
  switch (e.type) {
    case Type::Down: engine::Input::OnPointerDown(e.x, e.y); break;
    case Type::Move: engine::Input::OnPointerMove(e.x, e.y); break;
    case Type::Up: engine::Input::OnPointerUp(e.x, e.y); break;
  }
  if (startup.recording) startup.recorded.push_back(e);
}

void PressKey(Startup& startup, const engine::InputScript::KeyEvent& key) {
  Dravent::RunningGame::PressKey(key.key);
  if (startup.recording) startup.recordedKeys.push_back(key);
}

}  // namespace deflect
