#pragma once
// A course with scenery on the real templates: the test scene loaded by the real scene loader,
// wired by the real loading system, with real physics and animation, stepped at a fixed frame
// time. The runner does not run here: tests move it where they need it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/assets/SceneLoader.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "game/frame/Configuration.h"
#include "game/frame/GameData.h"
#include "game/frame/GameLoadSystem.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/player/Player.h"
#include "tests/support/GameAssets.h"

namespace Dravent::testing {

using engine::Vec3;

inline const std::string& TestAssetsDir() {
  static const AssetsWithTestData dir(DEFLECT_TEST_ASSETS, DEFLECT_TEST_DATA);
  static const std::string path = dir.path();
  return path;
}

class SceneryFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.02f;  // one physics step per frame

  void SetUp() override {
    RegisterEverything();
    std::string error;
    ASSERT_TRUE(engine::Layers::Load(std::string(DEFLECT_TEST_ASSETS) + "/layers.json", &error)) << error;
    RunStats::Reset();
    config->playerHP = 3;
  }

  void TearDown() override {
    if (init) init->Destroy();
    engine::SceneManager::Shutdown();
    if (world) world->Destroy();
    engine::Layers::Reset();
    Services::points = 0;
  }

  // Loads the course, lets `edit` adjust it before start-up, then wires it. Nothing has had its
  // first frame yet, so start steps run in the first Frame.
  void Start(const std::function<void(engine::Scene&)>& edit = [](engine::Scene&) {}) {
    scene = &LoadActiveTestScene(TestAssetsDir(), "Scenery.json");
    edit(*scene);

    world = std::make_unique<engine::ecs::World>();
    data.config = config;
    data.cam = scene->FindObjectOfType<CameraController>();
    data.scene = scene->FindObjectOfType<SceneObjects>();
    data.ui = scene->CreateGameObject("UI")->AddComponent<UIObjects>();
    init = std::make_unique<engine::ecs::Systems>(*world, &data);
    init->Add(std::make_unique<GameLoadSystem>());
    init->Init();
  }

  void Frame(int n = 1, float dt = kDt) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Frame(dt);
  }

  engine::GameObject& Object(const std::string& path) {
    engine::GameObject* go = scene->FindByPath(path);
    if (!go) throw std::runtime_error("no object " + path);
    return *go;
  }
  engine::Transform& runner() { return data.scene->player->transform(); }

  std::shared_ptr<Configuration> config = std::make_shared<Configuration>();
  GameData data;
  std::unique_ptr<engine::ecs::World> world;
  std::unique_ptr<engine::ecs::Systems> init;
  engine::Scene* scene = nullptr;
};

}  // namespace Dravent::testing
