#include "app/Frames.h"

#include <algorithm>

#include "app/Startup.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/bot/Sight.h"
#include "game/screens/PauseMenu.h"

namespace deflect {

namespace {

// The longest display time the bot's finger is given for one drawn frame: after a stall a finger
// has not travelled further than a few frames' worth.
constexpr double kLongestFingerFrame = engine::FramePacer::kMostFrames * engine::FrameLoop::kFrameSeconds;

// The script's pointer events and keys of simulation frame `frame`.
void FeedScript(Startup& startup, long frame) {
  if (!startup.script) return;
  if (startup.recording) {
    for (const auto& e : startup.script->events())
      if (e.frame == frame) Feed(startup, e);
  } else {
    startup.script->Apply(frame);
  }
  for (const auto& k : startup.script->keys())
    if (k.frame == frame) PressKey(startup, k);
}

// Input of one simulation frame, in the order the header gives.
void FeedFrame(Startup& startup, bool firstOfDrawn) {
  engine::Input::BeginFrame();
  const long frame = startup.frame;
  if (firstOfDrawn) {
    for (auto e : startup.devicePointer) {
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

// A scene built since the last look (a level started, restarted or reloaded) starts the bot's
// level afresh: nothing it saw or planned in the last scene carries over.
void FollowScene(Startup& startup) {
  if (startup.source.builds() == startup.scenesSeen) return;
  startup.scenesSeen = startup.source.builds();
  const engine::Scene* scene = engine::SceneManager::GetActiveScene();
  if (startup.bot && scene) startup.bot->BeginScene(SceneSeed(startup.seed, scene->buildIndex()));
}

}  // namespace

void TakePointer(Startup& startup, engine::InputScript::Type type, float x, float y) {
  startup.devicePointer.push_back({startup.frame, type, x, y});
}

void TakeKey(Startup& startup, const std::string& key) { startup.deviceKeys.push_back(key); }

int DrawnFrame(Startup& startup, double elapsed, long until) {
  const bool paced = !startup.frameTime;
  FollowScene(startup);
  const double shown = startup.drawn == 0 || !(elapsed > 0) ? engine::FrameLoop::kFrameSeconds : elapsed;
  ++startup.drawn;
  // The bot's reactions are timed by the game's clock, which stands still while paused.
  if (startup.bot && !Dravent::PauseMenu::IsPaused()) {
    const double fingerTime = paced ? std::min(shown, kLongestFingerFrame) : *startup.frameTime;
    for (const auto& e : startup.bot->Act(startup.frame, engine::Time::time, fingerTime))
      startup.botPointer.push_back(e);
  }
  const int due = paced ? startup.pacer.Due(elapsed) : 1;
  const float dt = paced ? engine::FrameLoop::kFrameTime : *startup.frameTime;
  int steps = 0;
  for (int i = 0; i < due && startup.frame < until; ++i) {
    FeedFrame(startup, i == 0);
    steps += RunFrame(dt);
    ++startup.frame;
    FollowScene(startup);
    // Nothing more runs on a scene that failed to load; the runner stops.
    if (startup.source.failed()) break;
  }
  return steps;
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
  if (key.key == "escape" || key.key == "p") Dravent::PauseMenu::Toggle();
  else if (key.key == "focus-lost") Dravent::PauseMenu::Pause();
  else if (key.key == "r") Dravent::PauseMenu::Restart();
  if (startup.recording) startup.recordedKeys.push_back(key);
}

int RunFrame(float dt) {
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  if (scene && Dravent::PauseMenu::IsPaused()) {
    Dravent::PauseMenu::PausedFrame(*scene);
    return 0;
  }
  return engine::FrameLoop::Frame(dt);
}

const Dravent::Sight& LookAtFrame(Startup& startup, long frame) {
  if (startup.seen.frame == frame) return startup.seen;
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  startup.seen = scene ? startup.eyes.Look(*scene, frame, engine::Time::time, engine::Input::screenWidth(),
                                           engine::Input::screenHeight())
                       : Dravent::Sight{};
  startup.seen.frame = frame;
  return startup.seen;
}

void ShowBot(Startup& startup, long frame) {
  if (!startup.bot || !engine::SceneManager::GetActiveScene()) return;
  startup.bot->See(LookAtFrame(startup, frame));
}

}  // namespace deflect
