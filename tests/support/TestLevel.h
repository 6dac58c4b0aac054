#pragma once
// The level fixture that the game's subsystem fixtures build on (tests/game_*/...Fixture.h): the
// running game reset before and after each test (Dravent::RunningGame::Reset, the program's own
// reset), a test scene of the suite's data loaded through the real scene loader beside the real
// templates, and the scene's wiring that start-up does (an entity world and the game's data:
// configuration, camera rig, scene objects, screens). A subsystem fixture adds the systems it
// runs, in groups made here, and how it steps frames.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/SceneLoader.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "engine/input/Input.h"
#include "game/frame/Configuration.h"
#include "game/frame/GameData.h"
#include "game/frame/RunningGame.h"
#include "game/frame/SceneObjects.h"
#include "game/player/Player.h"
#include "tests/support/GameAssets.h"

namespace Dravent::testing {

// The project's assets with the suite's own data (DEFLECT_TEST_DATA) beside them as "testdata",
// made once per test program.
inline const std::string& SuiteAssetsDir() {
  static const AssetsWithTestData dir(DEFLECT_TEST_ASSETS, DEFLECT_TEST_DATA);
  static const std::string path = dir.path();
  return path;
}
inline const std::string& TestAssetsDir() { return SuiteAssetsDir(); }

// One engine frame of dt seconds, `feed`'s pointer events first, as the input layer feeds them at
// the top of a real frame.
template <class Feed>
void FeedFrame(Feed feed, float dt) {
  engine::Input::BeginFrame();
  feed();
  engine::FrameLoop::Frame(dt);
}

// A broken scene of the suite's data (testdata/scenes/broken/<file>.json) and a part of the
// message its load must give.
struct BrokenCase {
  const char* file;
  const char* message;
};
// Each case's scene is refused by the real loader with its message among the mistakes.
inline void ExpectEachRefused(const std::vector<BrokenCase>& cases) {
  engine::SceneLoader loader(TestAssetsDir());
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.file);
    engine::SceneLoadResult r = loader.Load(std::string("testdata/scenes/broken/") + c.file + ".json");
    EXPECT_FALSE(r.scene);
    std::string all;
    for (const std::string& e : r.errors) all += e + "\n";
    EXPECT_NE(all.find(c.message), std::string::npos) << all;
  }
}

class TestLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEverything();
    RunningGame::Reset();
  }

  // Subclasses that made groups destroy them first (their systems' teardown reads the world and
  // the scene), then call this.
  void TearDown() override {
    RunningGame::Reset();
    if (world) world->Destroy();
    engine::Layers::Reset();
  }

  // The object layers and which of them collide, from a layers.json.
  void LoadLayers(const std::string& file) {
    std::string error;
    ASSERT_TRUE(engine::Layers::Load(file, &error)) << error;
  }

  // Loads a scene file of `assetsDir` (the suite's data by default) as the active scene, awake,
  // before any frame.
  engine::Scene& LoadScene(const std::string& file, const std::string& assetsDir = SuiteAssetsDir()) {
    scene = &LoadActiveTestScene(assetsDir, file);
    return *scene;
  }

  // The loaded scene's wiring, as start-up makes it: a fresh world and the game's data.
  void Wire() {
    world = std::make_unique<engine::ecs::World>();
    data.config = config;
    data.cam = scene->FindObjectOfType<CameraController>();
    data.scene = scene->FindObjectOfType<SceneObjects>();
    data.ui = scene->CreateGameObject("UI")->AddComponent<UIObjects>();
  }

  // A system group on the wired world and data.
  std::unique_ptr<engine::ecs::Systems> NewGroup() { return std::make_unique<engine::ecs::Systems>(*world, &data); }

  // `n` engine frames of dt seconds.
  static void Step(int n, float dt) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Frame(dt);
  }

  engine::GameObject& Object(const std::string& path) {
    engine::GameObject* go = scene->FindByPath(path);
    if (!go) throw std::runtime_error("no object " + path);
    return *go;
  }
  // Entities that have a T.
  template <class T>
  int Count() {
    return world->Filter<engine::ecs::Inc<T>>().GetEntitiesCount();
  }

  std::shared_ptr<Configuration> config = std::make_shared<Configuration>();
  GameData data;
  std::unique_ptr<engine::ecs::World> world;
  engine::Scene* scene = nullptr;
};

}  // namespace Dravent::testing
