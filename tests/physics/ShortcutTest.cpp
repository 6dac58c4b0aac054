// The calls to Bullet that the wrapper leaves out or makes cheaper must leave Bullet as its own calls
// would: each scene here runs twice, once with the shortcut and once with Bullet's own way, and every
// step of the two must read the same to the bit (broadphase lists, pairs, poses, callbacks).
#include <cstdio>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::test {

namespace {

// A small fixed sequence, so that both runs of a scene are built alike.
struct Lcg {
  uint32_t state = 12345;
  float Next(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
};

std::string NameOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kBodyObject) return static_cast<BodyState*>(o->getUserPointer())->rb->gameObject().name;
  if (o->getUserIndex() == kColliderObject)
    return static_cast<ColliderState*>(o->getUserPointer())->collider->gameObject().name + "/own";
  return "?";
}

std::string Bits(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%a", static_cast<double>(f));
  return buf;
}

}  // namespace

class ShortcutTest : public PhysicsTest {
 protected:
  // A new empty scene, as at the start of a test.
  void Fresh() {
    TearDown();
    SetUp();
  }
  PhysicsWorld::Impl& impl() { return world().impl(); }

  // The broadphase's stage lists in order, its pairs in order, and every body's pose.
  std::string Snapshot() {
    PhysicsWorld::Impl& w = impl();
    std::string out;
    for (int stage = 0; stage <= btDbvtBroadphase::STAGECOUNT; ++stage) {
      out += "stage" + std::to_string(stage) + ":";
      for (const btDbvtProxy* p = w.broadphase.m_stageRoots[stage]; p; p = p->links[1]) {
        out += " " + NameOf(static_cast<const btCollisionObject*>(p->m_clientObject));
        for (int i = 0; i < 3; ++i) out += " " + Bits(p->m_aabbMin[i]) + " " + Bits(p->m_aabbMax[i]);
      }
      out += "\n";
    }
    out += "pairs:";
    const btBroadphasePairArray& pairs = w.world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
      out += " " + NameOf(static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject)) + "+" +
             NameOf(static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject));
    out += "\n";
    for (const auto& b : w.bodies) {
      const btTransform& t = b->body->getWorldTransform();
      out += b->rb->gameObject().name + " " + Bits(t.getOrigin().x()) + " " + Bits(t.getOrigin().y()) + " " +
             Bits(t.getOrigin().z()) + " " + Bits(t.getRotation().w()) + "\n";
    }
    return out;
  }
};

// Kinematic paddles moved every step, one moved every other step (its proxy goes to the broadphase's
// resting tree and back), a static gate moved now and then, a trigger riding a kinematic body, and
// boxes that fall among them; a body comes and one goes on the way, a box is put elsewhere by game
// code now and then, and a ray cast pushes between steps before a change of layer.
struct MovedKinematics {
  std::vector<GameObject*> paddles;
  GameObject* blinker = nullptr;
  GameObject* gate = nullptr;
  GameObject* rider = nullptr;
  std::vector<GameObject*> crates;
};

TEST_F(ShortcutTest, BoundsThePushSetAreNotSetAgainAndTheBroadphaseEndsAsBulletLeavesIt) {
  auto run = [&](bool keep) {
    Fresh();
    impl().world.keepPushed = keep;
    Lcg rng;
    MovedKinematics s;
    Box(Object("Floor", {0, -0.5f, 0}), {40, 1, 40});
    for (int i = 0; i < 4; ++i) {
      GameObject* p = Object("Paddle" + std::to_string(i), {-6.0f + 4 * i, 0.5f, 0});
      Body(p, true);
      Box(p, {0.5f, 1, 3});
      s.paddles.push_back(p);
    }
    s.blinker = Object("Blinker", {0, 0.5f, 6});
    Body(s.blinker, true);
    Box(s.blinker, {4, 1, 0.5f});
    s.gate = Object("Gate", {0, 1, -6});
    Box(s.gate, {6, 2, 0.3f});
    s.rider = Object("Rider", {8, 1, 0});
    Body(s.rider, true);
    Ball(s.rider, 1.5f, true);
    for (int i = 0; i < 12; ++i) {
      GameObject* c = Object("Crate" + std::to_string(i), {rng.Next(-7, 7), rng.Next(1, 6), rng.Next(-5, 5)});
      Body(c, false, true);
      Box(c, {0.6f, 0.6f, 0.6f});
      s.crates.push_back(c);
    }
    std::vector<std::string> steps;
    for (int step = 0; step < 240; ++step) {
      for (size_t i = 0; i < s.paddles.size(); ++i) {
        Vec3 p = s.paddles[i]->transform().position();
        p.z = 4 * std::sin(0.05f * step + static_cast<float>(i));
        s.paddles[i]->transform().SetPosition(p);
      }
      if (step % 2 == 0) s.blinker->transform().SetPosition({4 * std::sin(0.07f * step), 0.5f, 6});
      if (step % 7 == 0) s.gate->transform().SetPosition({0, 1, -6 + 0.5f * std::sin(0.3f * step)});
      s.rider->transform().SetPosition({8 - 0.1f * step, 1, 0});
      if (step == 60) {
        GameObject* late = Object("Late", {0, 4, 0});
        Body(late, false, true);
        Box(late);
      }
      if (step == 120) scene->Destroy(s.crates[3]);
      if (step % 30 == 10) s.crates[5]->transform().SetPosition({rng.Next(-7, 7), 3, rng.Next(-5, 5)});
      if (step == 90) {
        // The cast pushes the rider's move; its layer then changes without a move before the step.
        RaycastHit hit;
        Physics::Raycast(*scene, {0, 10, 0}, {0, -1, 0}, hit);
        s.rider->SetLayer(3);
        s.blinker->SetLayer(3);
      }
      Steps(1);
      steps.push_back(Snapshot());
    }
    return steps;
  };
  const std::vector<std::string> own = run(false);
  const std::vector<std::string> kept = run(true);
  EXPECT_GT(impl().world.kept, 500u);  // the shortcut was taken
  ASSERT_EQ(own.size(), kept.size());
  for (size_t i = 0; i < own.size(); ++i) ASSERT_EQ(own[i], kept[i]) << "step " << i;
}

TEST_F(ShortcutTest, SweepsForTriggersAloneMeetTheTriggersBulletsWorldSweepMeetsInItsOrder) {
  // Fast small balls through a field of thin plates, several in one step at times, and near misses.
  auto run = [&](bool alone) {
    Fresh();
    impl().sweepTriggersAlone = alone;
    Lcg rng;
    for (int i = 0; i < 60; ++i) {
      GameObject* plate = Object("Plate" + std::to_string(i), {rng.Next(-2, 2), rng.Next(-2, 2), rng.Next(2, 30)});
      plate->transform().SetRotation(Quat::Euler({rng.Next(-30, 30), rng.Next(-30, 30), 0}));
      Box(plate, {rng.Next(1, 5), rng.Next(1, 5), 0.05f}, true);
    }
    // Solid walls the balls may also pass: never reported by the sweep.
    Box(Object("Wall", {0, 0, 40}), {20, 20, 0.5f});
    std::vector<Recorder*> balls;
    for (int i = 0; i < 6; ++i) {
      GameObject* ball = Object("Ball" + std::to_string(i), {rng.Next(-2, 2), rng.Next(-2, 2), 0});
      Rigidbody* rb = Body(ball);
      rb->continuousDetection = true;
      Ball(ball, 0.1f);
      rb->SetVelocity({rng.Next(-5, 5), rng.Next(-5, 5), rng.Next(100, 300)});
      rb->SetAngularVelocity({rng.Next(-20, 20), rng.Next(-20, 20), 0});
      balls.push_back(ball->AddComponent<Recorder>());
    }
    // Every entry in the order of the callbacks, across the balls too.
    std::vector<std::string> log;
    int step = 0;
    for (Recorder* r : balls)
      r->onTrigger = [&](Recorder& self, Collider& other) {
        log.push_back(std::to_string(step) + " " + self.gameObject().name + " " + other.gameObject().name);
      };
    size_t several = 0;
    for (; step < 30; ++step) {
      std::vector<size_t> before;
      for (Recorder* r : balls) before.push_back(r->triggers.size());
      Steps(1);
      for (size_t b = 0; b < balls.size(); ++b)
        if (balls[b]->triggers.size() > before[b] + 1) ++several;
    }
    EXPECT_GT(several, 3u);  // steps in which one ball met two plates or more: the order matters there
    return log;
  };
  const std::vector<std::string> walked = run(false);
  const std::vector<std::string> alone = run(true);
  EXPECT_GT(walked.size(), 30u);
  EXPECT_EQ(walked, alone);
}

}  // namespace engine::test
