#pragma once
// The game's own build (loader and level scenes from the assets folder) loaded through the
// real scene loader, with real physics, animation and screens, stepped at a fixed frame time.
// The running game is reset before and after each test, as the program resets it at its start.
// Preferences and analytics go to a fresh data directory; log lines and analytics events are
// recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GameTestEnv.h"
#include "tests/support/TestLevel.h"
#include "engine/assets/BuildList.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/save/Log.h"
#include "game/frame/AnalyticsSdk.h"
#include "game/frame/EcsStartup.h"
#include "game/frame/GameState.h"
#include "game/frame/RunningGame.h"
#include "game/frame/Services.h"

namespace Dravent::testing {

namespace fs = std::filesystem;

struct RecordedEvent {
  std::string what;  // "started" or "finished"
  bool completed = false;
  std::string level;
};

class RecordingSink final : public AnalyticsSink {
 public:
  std::vector<RecordedEvent> events;
  void GameStarted(const std::string& level) override { events.push_back({"started", false, level}); }
  void GameFinished(bool completed, int, const std::string& level, const AnalyticsProperties&) override {
    events.push_back({"finished", completed, level});
  }
};

inline const std::string& AssetsWithFixtures() { return SuiteAssetsDir(); }

class LevelScene : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  void SetUp() override {
    RegisterEverything();
    sink = std::make_shared<RecordingSink>();
    AnalyticsSdk::SetSink(sink);
    previousLog = engine::Log::SetSink([this](engine::Log::Level, std::string_view line) { log.emplace_back(line); });
    RunningGame::Reset();
    std::string error;
    ASSERT_TRUE(engine::InstallBuildList(std::string(DEFLECT_TEST_ASSETS) + "/build.json", &error)) << error;
    Services::levelNumber = 1;
    Services::sceneNumber = 1;
    Services::points = 0;
  }

  void TearDown() override {
    RunningGame::Reset();
    engine::Layers::Reset();
    engine::Log::SetSink(previousLog);
    AnalyticsSdk::SetSink(nullptr);
  }

  // Loads a scene of the build now and runs its first frame.
  void Load(int buildIndex) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(buildIndex));
    engine::FrameLoop::Reset();
    Frame();
  }

  // One frame; pointer events are fed first, as at the top of a real frame.
  template <class Feed>
  void Frame(Feed feed, float dt = kDt) {
    FeedFrame(feed, dt);
  }
  void Frame(float dt = kDt) { Frame([] {}, dt); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // A tap at window pixels (origin top-left): down in one frame, up in the next.
  void Tap(float x = 540, float y = 960) {
    Frame([&] { engine::Input::OnPointerDown(x, y); });
    Frame([&] { engine::Input::OnPointerUp(x, y); });
  }

  engine::Scene& scene() const { return *engine::SceneManager::GetActiveScene(); }
  EcsStartup& startup() const { return *scene().FindObjectOfType<EcsStartup>(); }
  engine::ecs::World& world() const { return *startup().ecsWorld; }
  GameData& data() const { return *startup().gameData(); }
  template <class T>
  int Count() const {
    return world().GetPool<T>().GetCount();
  }
  int LogCount(const std::string& line) const {
    int n = 0;
    for (const auto& l : log) n += l == line;
    return n;
  }

  TempDataDir dir;
  std::shared_ptr<RecordingSink> sink;
  std::vector<std::string> log;
  engine::Log::Sink previousLog;
};

}  // namespace Dravent::testing
