#pragma once
// A course of walls on real templates: the test scene loaded by the real scene loader, wired by
// the real loading system, with WallsBreakingSystem run on every physics step as start-up runs
// it. Frames are stepped at the physics step length, so one frame is one physics step.
#include <gtest/gtest.h>

#include <functional>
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
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/frame/Configuration.h"
#include "game/frame/GameData.h"
#include "game/frame/GameLoadSystem.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/player/Player.h"
#include "game/walls/Wall.h"
#include "game/walls/WallNew.h"
#include "game/walls/WallPiece.h"
#include "game/walls/WallPieceNew.h"
#include "game/walls/WallsBreakingSystem.h"
#include "tests/support/CourseLevel.h"

namespace Dravent::testing {

using engine::Vec3;

// Runs the fixed group in the physics step, as the start-up behaviour does.
class FixedDriver : public engine::BehaviourT<FixedDriver> {
 public:
  engine::ecs::Systems* fixed = nullptr;
  void FixedUpdate() override { fixed->Run(); }
};

class WallFixture : public CourseLevel {
 protected:
  void DestroyGroups() override {
    if (fixed) fixed->Destroy();
  }

  // Loads the course, lets `edit` adjust it before start-up, then wires it.
  void Start(const std::function<void(engine::Scene&)>& edit = [](engine::Scene&) {}) {
    LoadAndWire(sceneFile, edit);
    fixed = NewGroup();
    fixed->Add(std::make_unique<WallsBreakingSystem>());
    init->Init();
    fixed->Init();
    scene->CreateGameObject("Driver")->AddComponent<FixedDriver>()->fixed = fixed.get();
  }

  void Frame(int n = 1) { Step(n, kDt); }
  // Steps until done() or the limit; true if done() came true.
  bool StepUntil(const std::function<bool()>& done, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  Wall& WallAt(const std::string& name) { return *Object(name).GetComponent<Wall>(); }
  WallPiece& Brick(const std::string& wall, const std::string& brick) {
    return *Object(wall + "/Bricks/" + brick).GetComponent<WallPiece>();
  }
  // A brick's object wherever it is now (released bricks leave their wall for the scene root).
  static engine::GameObject& Of(WallPiece& p) { return p.gameObject(); }

  // A bullet from `from` flying at `velocity`, a copy of the test bullet.
  engine::Handle<engine::GameObject> Fire(Vec3 from, Vec3 velocity) {
    engine::GameObject* b = scene->Instantiate(Object("BulletProto"), from, engine::Quat::LookRotation(velocity));
    b->SetActive(true);
    b->GetComponent<engine::Rigidbody>()->SetVelocity(velocity);
    return b;
  }
  // A bullet straight along +z into whatever sits at `target`; stepped until it is gone.
  engine::Handle<engine::GameObject> FireAt(Vec3 target, bool waitGone = true) {
    auto b = Fire(target + Vec3{0, 0, -2.5f}, {0, 0, 25});
    if (waitGone) {
      EXPECT_TRUE(StepUntil([&] { return !b; }, 40)) << "the bullet was not destroyed";
    }
    return b;
  }

  // The piece's entity, if it still has one.
  template <class Piece>
  bool EntityOf(const Piece& p, int* e) const {
    return world->Unpack(p._kept, e);
  }
  template <class Piece, class T>
  bool Has(const Piece& p) {
    int e = 0;
    return EntityOf(p, &e) && world->GetPool<T>().Has(e);
  }
  template <class Piece>
  WallPieceData* DataOf(const Piece& p) {
    int e = 0;
    return EntityOf(p, &e) ? &world->GetPool<WallPieceData>().Get(e) : nullptr;
  }
  std::string sceneFile = "Course.json";  // a scene of the suite's data, loaded by Start
  std::unique_ptr<engine::ecs::Systems> fixed;
};

}  // namespace Dravent::testing
