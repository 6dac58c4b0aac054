// Timed scale tweens under a fixed frame time.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "game/frame/Components.h"
#include "game/scenery/LerpScaleSystem.h"

namespace Dravent {
namespace {

using engine::Vec3;

// Runs the tween system alone on entities built by hand. The frame times are binary fractions such
// as 1/8, so many results can be compared exactly.
class LerpScale : public ::testing::Test {
 protected:
  void SetUp() override { systems.Add(std::make_unique<LerpScaleSystem>()); }
  void TearDown() override {
    systems.Destroy();
    world.Destroy();
  }

  // Fills in only what a caller supplies; the captured duration and the active tag are left for
  // the system to add on its first run.
  int Tween(engine::GameObject* go, Vec3 a, Vec3 b, float time) {
    const int e = world.NewEntity();
    LerpScaleData& d = world.GetPool<LerpScaleData>().Add(e);
    d.transform = &go->transform();
    d.scaleA = a;
    d.scaleB = b;
    d.time = time;
    return e;
  }
  void Run(float dt) {
    engine::Time::deltaTime = dt;
    systems.Run();
  }

  engine::Scene scene;
  engine::ecs::World world;
  engine::ecs::Systems systems{world};
};

// The scale follows the share of time left: after one frame 0.375 of 0.5 remains, giving 0.75. On
// the fourth frame it is zero, yet the tween is still active.
TEST_F(LerpScale, HalfSecondShrinkInEighthSecondFrames) {
  engine::GameObject* bullet = scene.CreateGameObject("Bullet");
  const int e = Tween(bullet, Vec3::One(), Vec3::Zero(), 0.5f);
  const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f};
  for (float s : expected) {
    Run(0.125f);
    EXPECT_EQ(bullet->transform().localScale(), (Vec3{s, s, s}));
    EXPECT_TRUE(world.GetPool<ActiveTag>().Has(e));
  }
  // The frame after it reached the end scale, the tween's components go, and the entity with them.
  Run(0.125f);
  EXPECT_FALSE(world.IsAlive(e));
  EXPECT_EQ(bullet->transform().localScale(), Vec3::Zero());
}

// After one run 1.5 of 2 seconds remain, so the share left is 0.75: x is 3 + (1 - 3) * 0.75 = 1.5,
// and z is 1 + (3 - 1) * 0.75 = 2.5.
TEST_F(LerpScale, StartCapturesTheDurationAndAdvancesInTheSameRun) {
  engine::GameObject* go = scene.CreateGameObject("Grow");
  const int e = Tween(go, {1, 2, 3}, {3, 2, 1}, 2.0f);
  Run(0.5f);
  const LerpScaleData& d = world.GetPool<LerpScaleData>().Get(e);
  EXPECT_EQ(d._t, 2.0f);
  EXPECT_FLOAT_EQ(d.GetTime(), 0.75f);
  const Vec3 s = go->transform().localScale();
  EXPECT_FLOAT_EQ(s.x, 1.5f);
  EXPECT_FLOAT_EQ(s.y, 2.0f);
  EXPECT_FLOAT_EQ(s.z, 2.5f);
}

// The scale of 7 beforehand shows that the start scale is written even when no time passes.
TEST_F(LerpScale, ZeroFrameTimeHoldsTheScale) {
  engine::GameObject* go = scene.CreateGameObject("Still");
  go->transform().SetLocalScale({7, 7, 7});
  const int e = Tween(go, Vec3::One(), Vec3::Zero(), 0.5f);
  Run(0.0f);
  Run(0.0f);
  // k is still 1: the start scale, and the time left unchanged.
  EXPECT_EQ(go->transform().localScale(), Vec3::One());
  EXPECT_EQ(world.GetPool<LerpScaleData>().Get(e).time, 0.5f);
}

// The second tween shares the run in which the first one ends, and must still reach a quarter of
// its way: 1.25.
TEST_F(LerpScale, ATweenWhoseObjectIsDestroyedEndsWithoutTouchingAnything) {
  engine::GameObject* gone = scene.CreateGameObject("Gone");
  engine::GameObject* other = scene.CreateGameObject("Other");
  const int e = Tween(gone, Vec3::One(), Vec3::Zero(), 0.5f);
  const int f = Tween(other, Vec3::One(), {2, 2, 2}, 1.0f);
  Run(0.125f);
  scene.Destroy(gone);
  Run(0.125f);
  EXPECT_FALSE(world.IsAlive(e));
  EXPECT_TRUE(world.IsAlive(f));
  EXPECT_FLOAT_EQ(other->transform().localScale().x, 1.25f);
}

// A share of time left would be 0 / 0 here. The tween ends without jumping to its end scale, so
// the object keeps 4.
TEST_F(LerpScale, ATweenWithoutDurationIsDroppedUntouched) {
  engine::GameObject* go = scene.CreateGameObject("Zero");
  go->transform().SetLocalScale({4, 4, 4});
  const int e = Tween(go, Vec3::One(), Vec3::Zero(), 0.0f);
  Run(0.125f);
  EXPECT_FALSE(world.IsAlive(e));
  EXPECT_EQ(go->transform().localScale(), (Vec3{4, 4, 4}));
}

TEST_F(LerpScale, TweensOnDifferentObjectsAdvanceIndependently) {
  engine::GameObject* a = scene.CreateGameObject("A");
  engine::GameObject* b = scene.CreateGameObject("B");
  Tween(a, Vec3::One(), Vec3::Zero(), 0.25f);
  Run(0.125f);
  Tween(b, Vec3::Zero(), {2, 2, 2}, 0.5f);  // starts a frame later
  Run(0.125f);
  EXPECT_EQ(a->transform().localScale(), Vec3::Zero());
  EXPECT_FLOAT_EQ(b->transform().localScale().x, 0.5f);
  // The first tween reached its end in the previous run and is removed in this one, leaving one in
  // the pool. The second is now halfway, 0.25 of 0.5 seconds.
  Run(0.125f);
  EXPECT_EQ(world.GetPool<LerpScaleData>().GetCount(), 1);
  EXPECT_FLOAT_EQ(b->transform().localScale().x, 1.0f);
}

}  // namespace
}  // namespace Dravent
