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
#include "tests/support/TestLevel.h"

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

inline const std::string& TurretAssetsDir() { return SuiteAssetsDir(); }

class TurretFixture : public TestLevel {
 protected:
  static constexpr float kDt = 0.02f;

  void SetUp() override {
    TestLevel::SetUp();
    // The project's own layer file: the turrets' triggers sit on the layers the game gives them.
    LoadLayers(std::string(DEFLECT_TEST_ASSETS) + "/layers.json");
    config->playerSpeed = 6;
    config->playerHP = 1000;  // bullets that reach the runner must not end the run mid-test
  }

  void TearDown() override {
    for (auto* g : {&init, &update, &late, &fixed})
      if (*g) (*g)->Destroy();
    TestLevel::TearDown();
  }

  // Loads a test scene, lets `edit` change it before the wiring, then wires it as start-up does.
  template <class Edit>
  void Start(const std::string& sceneFile, Edit edit) {
    LoadScene(sceneFile);
    player = scene->FindObjectOfType<Player>();
    turret = scene->FindObjectOfType<Turel>();
    if (!player || !turret) throw std::runtime_error("the scene has no runner or no turret");
    edit(*scene);

    Wire();
    init = NewGroup();
    init->Add(std::make_unique<GameLoadSystem>());
    update = NewGroup();
    update->Add(std::make_unique<TimerSystem<FireData>>())
        .Add(std::make_unique<TimerSystem<DestroyData>>())
        .Add(std::make_unique<LerpScaleSystem>())
        .Add(std::make_unique<DestroySystem>());
    late = NewGroup();
    late->Add(std::make_unique<TurelSystem>()).Add(std::make_unique<HelperLineSystem>());
    fixed = NewGroup();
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

  void Frame() { Step(1, kDt); }
  void Frames(int n) { Step(n, kDt); }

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

  bool Active(const Turel& t) { return world->GetPool<ActiveTag>().Has(t._entity); }

  std::unique_ptr<engine::ecs::Systems> init, update, late, fixed;
  Player* player = nullptr;
  Turel* turret = nullptr;
};

}  // namespace Dravent::testing
