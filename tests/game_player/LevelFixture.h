#pragma once
// A level scene cut down to the runner: the real runner, camera rig and input templates loaded
// through the scene loader into a scene with real physics, and the player's systems run by a
// stand-in for the start-up behaviour, in the game's order.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/SceneLoader.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"
#include "game/frame/Configuration.h"
#include "game/frame/GameData.h"
#include "game/frame/GameTypes.h"
#include "game/player/Player.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInputSystem.h"
#include "game/player/PlayerMoveSystem.h"
#include "game/player/PlayerShields.h"
#include "game/player/ShieldsSystem.h"
#include "tests/support/TestLevel.h"

namespace Dravent::testing {

namespace fs = std::filesystem;

// Runs the update group in the per-frame step, as the start-up behaviour does.
// Records the drag samples between the input system and the ring, which deletes them.
class SampleProbe final : public engine::ecs::IRunSystem {
 public:
  explicit SampleProbe(std::vector<engine::Vec3>& out) : out_(&out) {}
  void Run(engine::ecs::Systems& systems) override {
    engine::ecs::World& w = systems.GetWorld();
    for (int e : w.Filter<engine::ecs::Inc<InputData>>()) out_->push_back(w.GetPool<InputData>().Get(e).rotationInput);
  }

 private:
  std::vector<engine::Vec3>* out_;
};

class SystemsDriver : public engine::BehaviourT<SystemsDriver> {
 public:
  engine::ecs::Systems* update = nullptr;
  void Update() override { update->Run(); }
};

class LevelFixture : public TestLevel {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  void SetUp() override {
    TestLevel::SetUp();
    LoadLayers(std::string(DEFLECT_TEST_DATA) + "/layers.json");
    config->playerSpeed = 6;
    config->playerHP = 3;
    config->inputSensitivity = 0.5f;
    config->cameraFollowSmoothness = 0.3f;
    config->cameraOffset = {0, 6, -7};
  }

  void TearDown() override {
    if (update) update->Destroy();
    TestLevel::TearDown();
  }

  // Loads a scene of the test data, lets `edit` adjust it before start-up, then wires it as the
  // start-up behaviour would: runner, input controller, then the update group.
  template <class Edit>
  void Start(const std::string& sceneFile, Edit edit) {
    engine::Scene* s = &LoadScene(sceneFile, assetsDir.empty() ? TestAssetsDir() : assetsDir);
    player = s->FindObjectOfType<Player>();
    controller = s->FindObjectOfType<PlayerController>();
    if (!player || !controller) throw std::runtime_error("the scene has no runner or no input controller");
    edit(*s);

    Wire();
    player->Init(*world, data);
    controller->Init(*world);
    update = NewGroup();
    update->Add(std::make_unique<PlayerInputSystem>())
        .Add(std::make_unique<SampleProbe>(samples))
        .Add(std::make_unique<ShieldsSystem>())
        .Add(std::make_unique<PlayerMoveSystem>());
    update->Init();
    s->CreateGameObject("Driver")->AddComponent<SystemsDriver>()->update = update.get();
  }
  void Start(const std::string& sceneFile = "Runner.json") {
    Start(sceneFile, [](engine::Scene&) {});
  }

  // One frame; the pointer events are fed first, as the input layer does at the top of a frame.
  template <class Feed>
  void Frame(Feed feed, float dt = kDt) {
    FeedFrame(feed, dt);
  }
  void Frame(float dt = kDt) { Frame([] {}, dt); }

  // Pointer helpers in window pixels (origin top-left).
  static void Down(float x, float y) { engine::Input::OnPointerDown(x, y); }
  static void Move(float x, float y) { engine::Input::OnPointerMove(x, y); }
  static void Up(float x, float y) { engine::Input::OnPointerUp(x, y); }

  // A full drag: press at `from`, move in `steps` frames to `to`, release there.
  void Drag(float x0, float y0, float x1, float y1, int steps = 4) {
    const engine::Vec3 from{x0, y0, 0}, to{x1, y1, 0};
    Frame([&] { Down(from.x, from.y); });
    for (int i = 1; i <= steps; ++i) {
      const engine::Vec3 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
      Frame([&] { Move(p.x, p.y); });
    }
    Frame([&] { Up(to.x, to.y); });
  }

  // The ring's yaw in degrees, in [0, 360).
  float RingYaw() const { return player->playerShields->transform().eulerAngles().y; }
  // World units per pixel of the orthographic input camera.
  float WorldPerPixel() const { return 2.0f * controller->uiCam->orthographicSize / 1920.0f; }

  std::string assetsDir;  // where Start finds its scene: empty for the suite's own test data
  std::vector<engine::Vec3> samples;  // every drag sample, in order
  std::unique_ptr<engine::ecs::Systems> update;
  Player* player = nullptr;
  PlayerController* controller = nullptr;
};

// Shortest signed difference of two angles in degrees.
inline float AngleDiff(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

}  // namespace Dravent::testing
