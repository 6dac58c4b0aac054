// The camera rig's smooth-damped follow, its retargeting, and the canvas camera finder.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/frame/GameData.h"
#include "game/player/Player.h"
#include "game/scenery/CameraSystem.h"
#include "game/scenery/FindCamera.h"

namespace Dravent {
namespace {

using engine::Vec3;

// Steps a camera system over a small hand-built scene and checks where it leaves the rig. Each Run
// sets the frame time, runs the system group once and returns the rig's new position. Tests steer
// the glide through the target component that the system adds to the world at Init, or by moving
// scene objects. With the runner at z 10 and an offset of (0, 6, -7), the rig heads for (0, 6, 3).
// The last test stands apart and runs a canvas through the real frame loop.
class CameraFollow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = std::make_shared<Configuration>();
    config->cameraFollowSmoothness = 0.3f;
    config->cameraOffset = {0, 6, -7};
    data.config = config;
    runner = scene.CreateGameObject("Runner");
    runner->transform().SetPosition({0, 0, 10});
    links = scene.CreateGameObject("Links")->AddComponent<SceneObjects>();
    links->player = runner->AddComponent<Player>();
    data.scene = links;
    rig = scene.CreateGameObject("CameraRig");
    data.cam = rig->AddComponent<CameraController>();
    systems.Add(std::make_unique<CameraSystem>());
    // Has to come last: the target made here takes the runner and the 0.3 smoothness from data.
    systems.Init();
  }
  void TearDown() override {
    systems.Destroy();
    world.Destroy();
  }

  Vec3 Run(float dt = 1.0f / 60.0f) {
    engine::Time::deltaTime = dt;
    systems.Run();
    return rig->transform().position();
  }
  // Takes the first match without checking, so it needs Init to have run.
  CameraTargetData& Target() {
    return world.GetPool<CameraTargetData>().Get(world.Filter<engine::ecs::Inc<CameraTargetData>>().GetEntities()[0]);
  }

  engine::Scene scene;
  engine::ecs::World world;
  GameData data;
  // Declared after world and data because it is built from both; SetUp fills data later through
  // the same address.
  engine::ecs::Systems systems{world, &data};
  engine::GameObject* runner = nullptr;
  engine::GameObject* rig = nullptr;
  SceneObjects* links = nullptr;
};

TEST_F(CameraFollow, InitCreatesOneTargetOnTheRunner) {
  EXPECT_EQ(world.GetPool<CameraTargetData>().GetCount(), 1);
  EXPECT_EQ(Target().transform.Get(), &runner->transform());
  EXPECT_EQ(Target().smoothness, 0.3f);
}

TEST_F(CameraFollow, TheRigEasesInTowardsTheRunnerPlusOffsetAndSettlesWithoutOvershoot) {
  const Vec3 goal{0, 6, 3};
  std::vector<float> distance{Distance(rig->transform().position(), goal)};
  // Three seconds of frames, ten times the smoothness, so the rig has time to settle.
  for (int i = 0; i < 180; ++i) distance.push_back(Distance(Run(), goal));
  // Eased in, not jumped: the first frame covers little, and the next covers more.
  EXPECT_LT(distance[0] - distance[1], 0.1f * distance[0]);
  EXPECT_LT(distance[0] - distance[1], distance[1] - distance[2]);
  // A rig that shot past the goal would show up here as a distance that grows again.
  for (size_t i = 1; i < distance.size(); ++i) EXPECT_LE(distance[i], distance[i - 1]) << i;
  EXPECT_LT(distance.back(), 1e-2f);
  const Vec3 p = rig->transform().position();
  EXPECT_GE(p.y, 0.0f);
  EXPECT_LE(p.y, 6.0f + 1e-4f);
}

// The glide takes the target's own smoothness, not the configured one it started with: after
// that many seconds from rest a smooth-damp has about 40% of the way still to go.
TEST_F(CameraFollow, TheRigGlidesWithItsTargetsOwnSmoothness) {
  const Vec3 start = rig->transform().position();
  const Vec3 goal{0, 6, 3};
  for (float smoothness : {0.3f, 1.0f}) {
    SCOPED_TRACE(smoothness);
    // A fresh group each time: the system keeps the rig's velocity.
    engine::ecs::World w;
    engine::ecs::Systems group{w, &data};
    group.Add(std::make_unique<CameraSystem>());
    group.Init();
    // Set after Init, which would otherwise leave 0.3 in both passes.
    w.GetPool<CameraTargetData>().Get(w.Filter<engine::ecs::Inc<CameraTargetData>>().GetEntities()[0]).smoothness =
        smoothness;
    rig->transform().SetPosition(start);
    engine::Time::deltaTime = 1.0f / 60.0f;
    // Runs for one smoothness time: 18 frames for 0.3, 60 for 1.0.
    for (int i = 0; i < static_cast<int>(std::lround(smoothness * 60)); ++i) group.Run();
    // A critically damped glide from rest has (1 + 2)e^-2, about 0.406, of the way left at this
    // point; the tolerance covers the frame steps.
    EXPECT_NEAR(Distance(rig->transform().position(), goal) / Distance(start, goal), 0.41f, 0.04f);
    group.Destroy();
    w.Destroy();
  }
}

TEST_F(CameraFollow, ZeroFrameTimeLeavesTheRigWhereItIs) {
  // Two frames give the rig some speed, so the zero step is not tested from rest.
  Run();
  Run();
  const Vec3 before = rig->transform().position();
  EXPECT_EQ(Run(0.0f), before);
}

TEST_F(CameraFollow, TheOffsetIsInWorldAxesAndTheRigDoesNotTurn) {
  // If the offset turned with the runner, the goal would lie beside it at z 10 instead of behind
  // it at z 3.
  runner->transform().SetRotation(engine::Quat::Euler(0, 90, 0));
  rig->transform().SetRotation(engine::Quat::Euler(20, 0, 0));
  const engine::Quat rigTurn = rig->transform().rotation();
  for (int i = 0; i < 600; ++i) Run();
  EXPECT_LT(Distance(rig->transform().position(), Vec3{0, 6, 3}), 1e-3f);
  EXPECT_EQ(rig->transform().rotation(), rigTurn);
}

TEST_F(CameraFollow, RetargetingGlidesOnWithTheSameVelocity) {
  for (int i = 0; i < 10; ++i) Run();
  const Vec3 a = rig->transform().position();
  // One frame's travel from a to b stands in for the rig's velocity.
  const Vec3 b = Run();
  // A new target beyond the old goal in the same direction: a reset velocity would restart slowly.
  engine::GameObject* anchor = scene.CreateGameObject("Anchor");
  // The offset is added to this as well, so the goal moves 20 units straight along the line of
  // travel.
  anchor->transform().SetPosition(runner->transform().position() + (b - a).Normalized() * 20.0f);
  Target().transform = &anchor->transform();
  Target().smoothness = 1.0f;
  const Vec3 c = Run();
  EXPECT_GT(Distance(c, b), 0.8f * Distance(b, a));
}

TEST_F(CameraFollow, ARigWhoseTargetWasDestroyedStays) {
  // The rig is under way when its target goes, so it must neither coast on nor turn back to the
  // runner.
  for (int i = 0; i < 10; ++i) Run();
  engine::GameObject* bone = scene.CreateGameObject("Bone");
  Target().transform = &bone->transform();
  scene.Destroy(bone);
  const Vec3 before = rig->transform().position();
  EXPECT_EQ(Run(), before);
}

TEST(FindCameraTest, PointsItsCanvasAtTheMainCamera) {
  auto s = std::make_unique<engine::Scene>();
  // Created first and untagged, so taking whichever camera comes first would fail.
  s->CreateGameObject("Other")->AddComponent<engine::Camera>();
  engine::GameObject* camObject = s->CreateGameObject("Camera");
  camObject->tag = "MainCamera";
  engine::Camera* main = camObject->AddComponent<engine::Camera>();
  engine::GameObject* ui = s->CreateGameObject("Canvas");
  auto* canvas = ui->AddComponent<engine::Canvas>();
  ui->AddComponent<FindCamera>();
  engine::SceneManager::SetActiveScene(std::move(s));
  engine::FrameLoop::Reset();
  engine::FrameLoop::Frame(1.0f / 60.0f);
  EXPECT_EQ(canvas->worldCamera.Get(), main);
  // Comes after the check because canvas and main belong to the scene that is torn down here.
  engine::SceneManager::Shutdown();
}

}  // namespace
}  // namespace Dravent
