#pragma once
// A level cut down to the runner and turrets: the real Runner, Turret and Bullet templates loaded
// through the scene loader, real physics at a fixed 0.02 s frame (one physics step a frame), the
// real scene wiring, and the turret systems run in their groups by a stand-in for the start-up
// behaviour.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/assets/SceneLoader.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/Configuration.h"
#include "game/frame/DestroySystem.h"
#include "game/frame/GameData.h"
#include "game/frame/GameLoadSystem.h"
#include "game/frame/GameTypes.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/frame/TimerSystem.h"
#include "game/player/Player.h"
#include "game/player/PlayerShields.h"
#include "game/player/Shield.h"
#include "game/scenery/LerpScaleSystem.h"
#include "game/turrets/Bullet.h"
#include "game/turrets/HelperLineSystem.h"
#include "game/turrets/LinePointsPosition.h"
#include "game/turrets/ShieldHitSystem.h"
#include "game/turrets/TurelSystem.h"
#include "game/turrets/Turel.h"
#include "tests/support/GameAssets.h"

namespace Dravent::testing {

// Runs the three groups from the engine's three phases, as the start-up behaviour does.
class GroupsDriver : public engine::BehaviourT<GroupsDriver> {
 public:
  engine::ecs::Systems* update = nullptr;
  engine::ecs::Systems* late = nullptr;
  engine::ecs::Systems* fixed = nullptr;
  void Update() override { update->Run(); }
  void LateUpdate() override { late->Run(); }
  void FixedUpdate() override { fixed->Run(); }
};

inline const std::string& TurretAssetsDir() {
  static const AssetsWithTestData dir(DEFLECT_TEST_ASSETS, DEFLECT_TEST_DATA);
  static const std::string path = dir.path();
  return path;
}

class TurretFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.02f;

  void SetUp() override {
    RegisterEverything();
    std::string error;
    ASSERT_TRUE(engine::Layers::Load(std::string(DEFLECT_TEST_ASSETS) + "/layers.json", &error)) << error;
    RunStats::Reset();
    Services::points = 0;
    config->playerSpeed = 6;
    config->playerHP = 1000;  // bullets that reach the runner must not end the run mid-test
  }

  void TearDown() override {
    for (auto* g : {&init, &update, &late, &fixed})
      if (*g) (*g)->Destroy();
    engine::SceneManager::Shutdown();
    if (world) world->Destroy();
    engine::Layers::Reset();
  }

  // Loads a test scene, lets `edit` change it before the wiring, then wires it as start-up does.
  template <class Edit>
  void Start(const std::string& sceneFile, Edit edit) {
    scene = &LoadActiveTestScene(TurretAssetsDir(), sceneFile);
    player = scene->FindObjectOfType<Player>();
    turret = scene->FindObjectOfType<Turel>();
    if (!player || !turret) throw std::runtime_error("the scene has no runner or no turret");
    edit(*scene);

    world = std::make_unique<engine::ecs::World>();
    data.config = config;
    data.cam = scene->FindObjectOfType<CameraController>();
    data.scene = scene->FindObjectOfType<SceneObjects>();
    data.ui = scene->CreateGameObject("UI")->AddComponent<UIObjects>();
    init = std::make_unique<engine::ecs::Systems>(*world, &data);
    init->Add(std::make_unique<GameLoadSystem>());
    update = std::make_unique<engine::ecs::Systems>(*world, &data);
    update->Add(std::make_unique<TimerSystem<FireData>>())
        .Add(std::make_unique<TimerSystem<DestroyData>>())
        .Add(std::make_unique<LerpScaleSystem>())
        .Add(std::make_unique<DestroySystem>());
    late = std::make_unique<engine::ecs::Systems>(*world, &data);
    late->Add(std::make_unique<TurelSystem>()).Add(std::make_unique<HelperLineSystem>());
    fixed = std::make_unique<engine::ecs::Systems>(*world, &data);
    fixed->Add(std::make_unique<ShieldHitSystem>());
    init->Init();
    update->Init();
    late->Init();
    fixed->Init();
    auto* driver = scene->CreateGameObject("Driver")->AddComponent<GroupsDriver>();
    driver->update = update.get();
    driver->late = late.get();
    driver->fixed = fixed.get();
  }
  void Start(const std::string& sceneFile = "OneTurret.json") {
    Start(sceneFile, [](engine::Scene&) {});
  }

  void Frame() { engine::FrameLoop::Frame(kDt); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // Turns the ring so that the shield of this colour id faces world +z (towards the turret).
  void FaceShield(int colorId) {
    auto& ring = *player->playerShields;
    for (auto& s : ring._shields)
      if (s->color->id == colorId) {
        const float yaw = s->transform().eulerAngles().y - ring.transform().eulerAngles().y;
        ring.transform().SetRotation(engine::Quat::Euler(0, -yaw, 0));
        return;
      }
    throw std::runtime_error("the ring has no shield of that colour");
  }
  Shield& FrontShield() {
    for (auto& s : player->playerShields->_shields)
      if (engine::Dot(s->transform().forward(), engine::Vec3::Forward()) > 0.99f) return *s;
    throw std::runtime_error("no shield faces +z");
  }

  // A bullet copied from the turret's own template, flying along dir at speed, as if fired by
  // turret `turelId` in colour `colorId`.
  Bullet& Shoot(engine::Vec3 at, engine::Vec3 dir, float speed, int colorId, int turelId = 0) {
    engine::GameObject* go = scene->Instantiate(*turret->_ammo, at, engine::Quat::LookRotation(dir));
    Bullet& b = *go->GetComponent<Bullet>();
    b.colorId = colorId;
    b.turelId = turelId;
    b.rb->SetVelocity(dir.Normalized() * speed);
    return b;
  }

  // Places the runner (its feet) without physics.
  void PlaceRunner(engine::Vec3 at) { player->transform().SetPosition(at); }

  template <class T>
  int Count() {
    return world->Filter<engine::ecs::Inc<T>>().GetEntitiesCount();
  }
  bool Active(const Turel& t) { return world->GetPool<ActiveTag>().Has(t._entity); }

  std::shared_ptr<Configuration> config = std::make_shared<Configuration>();
  GameData data;
  std::unique_ptr<engine::ecs::World> world;
  std::unique_ptr<engine::ecs::Systems> init, update, late, fixed;
  engine::Scene* scene = nullptr;
  Player* player = nullptr;
  Turel* turret = nullptr;
};

}  // namespace Dravent::testing
