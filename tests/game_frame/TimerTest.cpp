// Timers and deferred destruction, driven through real system groups at a fixed frame time.
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "game/frame/RunningGame.h"
#include "game/frame/Components.h"
#include "game/frame/DestroySystem.h"
#include "game/frame/TimerSystem.h"

namespace Dravent {
namespace {

using engine::ecs::Systems;
using engine::ecs::World;

// One group with the timer of WinMenuTag and then the destroy system, like the update group.
struct TimerGroup {
  World world;
  Systems systems{world};
  TimerGroup() {
    systems.Add(std::make_unique<TimerSystem<WinMenuTag>>())
        .Add(std::make_unique<TimerSystem<DestroyData>>())
        .Add(std::make_unique<TimerSystem<FireData>>())
        .Add(std::make_unique<DestroySystem>());
    systems.Init();
  }
  void Run(float dt) {
    engine::Time::deltaTime = dt;
    systems.Run();
  }
  template <class T>
  int AddTimer(float delay, bool withPayload = true) {
    int e = world.NewEntity();
    auto& t = world.GetPool<Timer<T>>().Add(e);
    t.delay = delay;
    if (withPayload) t.component = T{};
    return e;
  }
};

// The run (1-based) in which a timer of `delay` fires at a constant frame time.
int FiringRun(float delay, float dt) {
  TimerGroup g;
  int e = g.AddTimer<WinMenuTag>(delay);
  for (int run = 1; run <= 100; ++run) {
    g.Run(dt);
    if (g.world.GetPool<WinMenuTag>().Has(e)) {
      EXPECT_FALSE(g.world.GetPool<Timer<WinMenuTag>>().Has(e)) << "a fired timer is removed";
      return run;
    }
  }
  return -1;
}

TEST(TimerSystem, FiresInTheRunAfterTheDelayIsUsedUp) {
  struct Case {
    float delay, dt;
    int earliest, latest;  // float rounding may leave a tiny rest and put it one run later
  } cases[] = {
      {0.0f, 0.1f, 1, 1},
      {-3.0f, 0.1f, 1, 1},
      {std::numeric_limits<float>::quiet_NaN(), 0.1f, 1, 1},  // would otherwise never fire
      {0.5f, 0.1f, 6, 7},
      {1.0f, 0.02f, 51, 52},
      {0.5f, 0.0f, -1, -1},  // no time passes: never
  };
  for (const Case& c : cases) {
    const int run = FiringRun(c.delay, c.dt);
    if (c.earliest < 0) {
      EXPECT_EQ(run, -1) << "delay " << c.delay << " dt " << c.dt;
    } else {
      EXPECT_GE(run, c.earliest) << "delay " << c.delay << " dt " << c.dt;
      EXPECT_LE(run, c.latest) << "delay " << c.delay << " dt " << c.dt;
    }
  }
}

TEST(TimerSystem, CountsDownByTheFrameTimeBeforeFiring) {
  TimerGroup g;
  int e = g.AddTimer<WinMenuTag>(0.5f);
  const float seen[] = {0.5f, 0.4f, 0.3f, 0.2f, 0.1f};
  for (float expected : seen) {
    ASSERT_TRUE(g.world.GetPool<Timer<WinMenuTag>>().Has(e));
    EXPECT_NEAR(g.world.GetPool<Timer<WinMenuTag>>().Get(e).delay, expected, 1e-5f);
    g.Run(0.1f);
  }
}

TEST(TimerSystem, EmptyPayloadOnlyRemovesTheTimer) {
  TimerGroup g;
  // A turret's cool-down: the entity keeps its turret record when the timer goes.
  int turret = g.world.NewEntity();
  g.world.GetPool<TurelData>().Add(turret).id = 4;
  auto& cool = g.world.GetPool<Timer<FireData>>().Add(turret);
  cool.delay = 0;
  g.Run(0.02f);
  ASSERT_TRUE(g.world.IsAlive(turret));
  EXPECT_FALSE(g.world.GetPool<Timer<FireData>>().Has(turret));
  EXPECT_FALSE(g.world.GetPool<FireData>().Has(turret));
  EXPECT_EQ(g.world.GetPool<TurelData>().Get(turret).id, 4);

  // A timer that was all its entity carried takes the entity with it.
  int lone = g.AddTimer<WinMenuTag>(0, false);
  g.Run(0.02f);
  EXPECT_FALSE(g.world.IsAlive(lone));
}

TEST(TimerSystem, PayloadOfAKindTheEntityHasIsDropped) {
  TimerGroup g;
  int e = g.world.NewEntity();
  g.world.GetPool<FireData>().Add(e).fireCount = 3;
  auto& t = g.world.GetPool<Timer<FireData>>().Add(e);
  t.delay = 0;
  t.component = FireData{{}, 9.0f, 7};
  g.Run(0.02f);
  EXPECT_EQ(g.world.GetPool<FireData>().Get(e).fireCount, 3);
  EXPECT_FALSE(g.world.GetPool<Timer<FireData>>().Has(e));
}

TEST(TimerSystem, ManyTimersFireIndependentlyInOnePass) {
  TimerGroup g;
  int soon[8], late[8];
  for (int i = 0; i < 8; ++i) {
    soon[i] = g.AddTimer<WinMenuTag>(0);
    late[i] = g.AddTimer<WinMenuTag>(1);
  }
  g.Run(0.1f);
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(g.world.GetPool<WinMenuTag>().Has(soon[i]));
    EXPECT_TRUE(g.world.GetPool<Timer<WinMenuTag>>().Has(late[i]));
    EXPECT_NEAR(g.world.GetPool<Timer<WinMenuTag>>().Get(late[i]).delay, 0.9f, 1e-5f);
  }
}

class DestroyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunningGame::Reset();
    auto s = std::make_unique<engine::Scene>();
    bullet = s->CreateGameObject("Bullet");
    other = s->CreateGameObject("Other");
    engine::SceneManager::SetActiveScene(std::move(s));
  }
  void TearDown() override { RunningGame::Reset(); }
  engine::GameObject* bullet = nullptr;
  engine::GameObject* other = nullptr;
};

TEST_F(DestroyTest, DeferredDestructionCompletesInTheFrameItsTimerFires) {
  TimerGroup g;
  engine::Handle<engine::GameObject> watched(bullet);
  int e = g.world.NewEntity();
  auto& t = g.world.GetPool<Timer<DestroyData>>().Add(e);
  t.delay = 0.04f;
  t.component = DestroyData{{}, bullet, e};

  g.Run(0.02f);
  g.Run(0.02f);
  EXPECT_TRUE(watched);
  g.Run(0.02f);  // the timer sees about 0 and fires; DestroySystem runs after it
  EXPECT_FALSE(watched);
  EXPECT_FALSE(g.world.IsAlive(e));
  EXPECT_TRUE(engine::Handle<engine::GameObject>(other));
}

TEST_F(DestroyTest, RequestForAnObjectAlreadyGoneOnlyDeletesTheEntity) {
  TimerGroup g;
  int e = g.world.NewEntity();
  g.world.GetPool<DestroyData>().Add(e).go = bullet;
  bullet->scene().Destroy(bullet);
  g.Run(0.02f);
  EXPECT_FALSE(g.world.IsAlive(e));
  EXPECT_TRUE(engine::Handle<engine::GameObject>(other));
}

}  // namespace
}  // namespace Dravent
