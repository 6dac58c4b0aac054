#include "app/Frames.h"

#include <algorithm>

#include "app/Startup.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/RenderBackend.h"
#include "game/bot/Sight.h"
#include "game/frame/RunningGame.h"

namespace deflect {

namespace {

// The longest display time the bot's finger is given for one drawn frame: after a stall a finger
// has not travelled further than a few frames' worth.
constexpr double kLongestFingerFrame = engine::FramePacer::kMostFrames * engine::FrameLoop::kFrameSeconds;

// A scene built since the last look (a level started, restarted or reloaded) starts the bot's
// level afresh: nothing it saw or planned in the last scene carries over.
void FollowScene(Startup& startup) {
  if (startup.source.builds() == startup.scenesSeen) return;
  startup.scenesSeen = startup.source.builds();
  const engine::Scene* scene = engine::SceneManager::GetActiveScene();
  if (startup.bot && scene) startup.bot->BeginScene(SceneSeed(startup.seed, scene->buildIndex()));
}

}  // namespace

int PlayFrame(Startup& startup, double elapsed, engine::RenderBackend& picture, long until) {
  const int steps = DrawnFrame(startup, elapsed, until);
  ShowBot(startup, startup.frame - 1);
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  if (!scene) {
    // Drawn all the same, so that a window shows the clear colour and not what was left there.
    if (!startup.blank) startup.blank = std::make_unique<engine::Scene>("Empty");
    scene = startup.blank.get();
  }
  picture.Render(*scene, engine::Input::screenWidth(), engine::Input::screenHeight());
  return steps;
}

int DrawnFrame(Startup& startup, double elapsed, long until) {
  const bool paced = !startup.frameTime;
  FollowScene(startup);
  const double shown = startup.drawn == 0 || !(elapsed > 0) ? engine::FrameLoop::kFrameSeconds : elapsed;
  ++startup.drawn;
  // The bot's reactions are timed by the game's clock, which stands still while paused.
  if (startup.bot && !Dravent::RunningGame::Paused()) {
    const double fingerTime = paced ? std::min(shown, kLongestFingerFrame) : *startup.frameTime;
    for (const auto& e : startup.bot->Act(startup.frame, engine::Time::time, fingerTime))
      startup.botPointer.push_back(e);
  }
  const int due = paced ? startup.pacer.Due(elapsed) : 1;
  const float dt = paced ? engine::FrameLoop::kFrameTime : *startup.frameTime;
  int steps = 0;
  for (int i = 0; i < due && startup.frame < until; ++i) {
    FeedSimulationFrame(startup, i == 0);
    steps += RunFrame(dt);
    ++startup.frame;
    FollowScene(startup);
    // Nothing more runs on a scene that failed to load; the runner stops.
    if (startup.source.failed()) break;
  }
  return steps;
}

int RunFrame(float dt) { return Dravent::RunningGame::Frame(dt); }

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
