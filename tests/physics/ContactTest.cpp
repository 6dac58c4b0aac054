// Trigger and collision entry: who meets, how often, and callbacks that change the scene.
#include <cmath>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

TEST_F(PhysicsTest, TriggerEntryFiresOncePerEntryOnBothSides) {
  GameObject* zone = Object("Zone", {0, 0, 0});
  Box(zone, {2, 2, 2}, true);
  auto* zoneRec = zone->AddComponent<Recorder>();
  GameObject* ball = Object("Ball", {0, 0, -3});
  Rigidbody* rb = Body(ball);
  Ball(ball, 0.25f);
  auto* ballRec = ball->AddComponent<Recorder>();

  rb->SetVelocity({0, 0, 5});
  Steps(60);  // through the zone and out: 0.1 per step
  EXPECT_EQ(zoneRec->triggers, std::vector<std::string>{"Ball"});
  EXPECT_EQ(ballRec->triggers, std::vector<std::string>{"Zone"});

  rb->SetVelocity({0, 0, -5});
  Steps(60);
  EXPECT_EQ(zoneRec->triggers.size(), 2u);
  EXPECT_EQ(ballRec->triggers.size(), 2u);

  // Resting inside does not fire again.
  rb->SetVelocity({});
  ball->transform().SetPosition({0, 0, 0});
  Steps(20);
  EXPECT_EQ(zoneRec->triggers.size(), 3u);
  EXPECT_TRUE(zoneRec->collisions.empty());
}

TEST_F(PhysicsTest, KinematicTriggerMeetsKinematicBodiesAndStaticColliders) {
  // The runner: a kinematic trigger moved by its transform, past a kinematic wall piece and a static wall.
  GameObject* runner = Object("Runner", {0, 0, 0});
  Body(runner, true);
  Box(runner, {1, 2, 1}, true);
  auto* runnerRec = runner->AddComponent<Recorder>();
  GameObject* piece = Object("Piece", {0, 0, 3});
  Body(piece, true);
  Box(piece);
  auto* pieceRec = piece->AddComponent<Recorder>();
  GameObject* wall = Object("Wall", {0, 0, 6});
  Box(wall);
  auto* wallRec = wall->AddComponent<Recorder>();
  for (int i = 0; i < 40; ++i) {
    runner->transform().Translate({0, 0, 0.2f});
    Steps(1);
  }
  EXPECT_EQ(runnerRec->triggers, (std::vector<std::string>{"Piece", "Wall"}));
  EXPECT_EQ(pieceRec->triggers, std::vector<std::string>{"Runner"});
  EXPECT_EQ(wallRec->triggers, std::vector<std::string>{"Runner"});
  EXPECT_EQ(piece->transform().position(), (Vec3{0, 0, 3}));  // a trigger pushes nothing
}

TEST_F(PhysicsTest, PairsThatMustNeverMeetStaySilent) {
  struct Case {
    const char* name;
    std::function<void(PhysicsTest&, GameObject* mover, GameObject* target)> setUp;
  };
  const Case cases[] = {
      {"two colliders without bodies",
       [](PhysicsTest& t, GameObject* mover, GameObject* target) {
         t.Box(mover, {1, 1, 1}, true);
         t.Box(target);
       }},
      {"kinematic solid against a static solid",
       [](PhysicsTest& t, GameObject* mover, GameObject* target) {
         t.Body(mover, true);
         t.Box(mover);
         t.Box(target);
       }},
      {"two kinematic solids",
       [](PhysicsTest& t, GameObject* mover, GameObject* target) {
         t.Body(mover, true);
         t.Box(mover);
         t.Body(target, true);
         t.Box(target);
       }},
      {"layer pair excluded by the matrix",
       [](PhysicsTest& t, GameObject* mover, GameObject* target) {
         mover->SetLayer(11);
         target->SetLayer(12);
         t.Body(mover, true);
         t.Box(mover, {1, 1, 1}, true);
         t.Box(target);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::string error;
    ASSERT_TRUE(Layers::Load(DEFLECT_TEST_ASSETS "/layers.json", &error)) << error;
    GameObject* mover = Object("Mover", {0, 0, -3});
    GameObject* target = Object("Target", {0, 0, 0});
    c.setUp(*this, mover, target);
    auto* a = mover->AddComponent<Recorder>();
    auto* b = target->AddComponent<Recorder>();
    for (int i = 0; i < 30; ++i) {
      mover->transform().Translate({0, 0, 0.2f});
      Steps(1);
    }
    EXPECT_TRUE(a->triggers.empty() && a->collisions.empty());
    EXPECT_TRUE(b->triggers.empty() && b->collisions.empty());
    TearDown();
  }
}

TEST_F(PhysicsTest, ExcludedLayersDoNotCollideEitherWhileOthersDo) {
  std::string error;
  ASSERT_TRUE(Layers::Load(DEFLECT_TEST_ASSETS "/layers.json", &error)) << error;
  // A bullet flies through the input plane and stops at a wall on the same layer as itself.
  GameObject* plane = Object("InputPlane", {0, 0, 2});
  plane->SetLayer(Layers::NameToLayer("Input"));
  Box(plane, {10, 10, 0.2f});
  GameObject* wall = Object("Wall", {0, 0, 6});
  Box(wall, {10, 10, 1});
  auto* wallRec = wall->AddComponent<Recorder>();
  GameObject* bullet = Object("Bullet", {0, 0, 0});
  bullet->SetLayer(Layers::NameToLayer("Default"));
  Rigidbody* rb = Body(bullet);
  Ball(bullet, 0.2f);
  auto* rec = bullet->AddComponent<Recorder>();
  rb->SetVelocity({0, 0, 5});
  Steps(60);
  ASSERT_EQ(rec->collisions.size(), 1u);
  EXPECT_EQ(rec->collisions[0].gameObject, wall);
  EXPECT_EQ(wallRec->collisions.size(), 1u);
  EXPECT_LT(bullet->transform().position().z, 5.5f);
}

struct SweepCase {
  bool continuous;
  size_t expectedEntries;
};
// Without a printer gtest puts the struct's bytes, padding included, into the test name.
void PrintTo(const SweepCase& c, std::ostream* os) { *os << (c.continuous ? "Continuous" : "Discrete"); }

class ThinTriggerTest : public PhysicsTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(ThinTriggerTest, FastSmallBodyMeetsThinShieldOnlyWithContinuousDetection) {
  GameObject* shield = Object("Shield", {0, 1, 5});
  Box(shield, {2, 2, 0.05f}, true);
  auto* shieldRec = shield->AddComponent<Recorder>();
  GameObject* bullet = Object("Bullet", {0, 1, 0});
  Rigidbody* rb = Body(bullet);
  rb->continuousDetection = GetParam().continuous;
  Ball(bullet, 0.1f);
  auto* bulletRec = bullet->AddComponent<Recorder>();
  rb->SetVelocity({0, 0, 150});  // 3 units per step, far more than the shield is thick
  Steps(6);
  EXPECT_EQ(shieldRec->triggers.size(), GetParam().expectedEntries);
  EXPECT_EQ(bulletRec->triggers.size(), GetParam().expectedEntries);
  EXPECT_GT(bullet->transform().position().z, 10);  // a trigger never stops it
}

INSTANTIATE_TEST_SUITE_P(Detection, ThinTriggerTest, ::testing::Values(SweepCase{true, 1}, SweepCase{false, 0}));

TEST_F(PhysicsTest, FastSmallBodyWithContinuousDetectionStopsAtThinSolid) {
  GameObject* wall = Object("Piece", {0, 0, 5});
  Body(wall, true);
  Box(wall, {2, 2, 0.05f});
  auto* wallRec = wall->AddComponent<Recorder>();
  GameObject* bullet = Object("Bullet", {0, 0, 0});
  Rigidbody* rb = Body(bullet);
  rb->continuousDetection = true;
  Ball(bullet, 0.1f);
  rb->SetVelocity({0, 0, 150});
  Steps(6);
  EXPECT_LT(bullet->transform().position().z, 5);
  ASSERT_EQ(wallRec->collisions.size(), 1u);
  EXPECT_EQ(wallRec->collisions[0].gameObject, bullet);
  EXPECT_GT(wallRec->collisions[0].relativeVelocity.z, 140);  // the bullet came at it fast
}

TEST_F(PhysicsTest, CollisionEntryFiresOnceWhileRestingAndAgainAfterLeaving) {
  GameObject* floor = Object("Floor", {0, -0.5f, 0});
  Box(floor, {10, 1, 10});
  auto* floorRec = floor->AddComponent<Recorder>();
  GameObject* ball = Object("Ball", {0, 2, 0});
  Rigidbody* rb = Body(ball, false, true);
  Ball(ball, 0.5f);
  auto* ballRec = ball->AddComponent<Recorder>();
  Steps(120);  // falls, lands, rests
  ASSERT_EQ(ballRec->collisions.size(), 1u);
  ASSERT_EQ(floorRec->collisions.size(), 1u);
  const Collision& c = ballRec->collisions[0];
  EXPECT_EQ(c.gameObject, floor);
  EXPECT_EQ(c.collider, floor->GetComponent<Collider>());
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_NEAR(c.normal.y, 1, 1e-3f);                 // from the floor towards the ball
  EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 1.5f), 0.3f);  // the floor "rises" at the ball
  EXPECT_NEAR(c.point.y, 0, 0.05f);
  EXPECT_EQ(floorRec->collisions[0].rigidbody, rb);
  EXPECT_NEAR(floorRec->collisions[0].normal.y, -1, 1e-3f);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);

  rb->SetVelocity({0, 4, 0});  // up and down again
  Steps(120);
  EXPECT_EQ(ballRec->collisions.size(), 2u);
  EXPECT_EQ(floorRec->collisions.size(), 2u);
}

TEST_F(PhysicsTest, CallbacksReachColliderAndBodyObjectsEnabledOrNot) {
  // The collider sits on a child of the body: both objects hear of it, even a switched-off behaviour.
  GameObject* runner = Object("Runner", {0, 0, -3});
  Body(runner, true);
  auto* bodyRec = runner->AddComponent<Recorder>();
  bodyRec->SetEnabled(false);
  GameObject* hitbox = scene->CreateGameObject("Hitbox", &runner->transform());
  Box(hitbox, {1, 1, 1}, true);
  auto* childRec = hitbox->AddComponent<Recorder>();
  GameObject* finish = Object("Finish", {0, 0, 0});
  auto* finishCol = Box(finish, {4, 4, 1}, true);
  auto* finishRec = finish->AddComponent<Recorder>();
  EXPECT_EQ(hitbox->GetComponent<Collider>()->attachedRigidbody(), runner->GetComponent<Rigidbody>());
  EXPECT_EQ(finishCol->attachedRigidbody(), nullptr);
  for (int i = 0; i < 20; ++i) {
    runner->transform().Translate({0, 0, 0.3f});
    Steps(1);
  }
  EXPECT_EQ(childRec->triggers, std::vector<std::string>{"Finish"});
  EXPECT_EQ(bodyRec->triggers, std::vector<std::string>{"Finish"});
  EXPECT_EQ(finishRec->triggers, std::vector<std::string>{"Hitbox"});
}

TEST_F(PhysicsTest, SwitchingColliderOffStopsItsCallbacksAndOnAgainMeetsAnew) {
  GameObject* bullet = Object("Bullet", {0, 0, -2});
  Rigidbody* rb = Body(bullet);
  SphereCollider* col = Ball(bullet, 0.2f);
  auto* rec = bullet->AddComponent<Recorder>();
  std::vector<Recorder*> gates;
  for (int i = 0; i < 3; ++i) {
    GameObject* g = Object("Gate" + std::to_string(i), {0, 0, 4.0f * i});
    Box(g, {2, 2, 0.5f}, true);
    gates.push_back(g->AddComponent<Recorder>());
  }
  // The first gate a bullet meets switches its collider off (as a turret man does).
  gates[0]->onTrigger = [](Recorder&, Collider& other) { other.SetEnabled(false); };
  rb->SetVelocity({0, 0, 10});
  Steps(80);  // past every gate
  EXPECT_EQ(gates[0]->triggers.size(), 1u);
  EXPECT_TRUE(gates[1]->triggers.empty());
  EXPECT_TRUE(gates[2]->triggers.empty());
  EXPECT_LE(rec->triggers.size(), 1u);  // its own side of the first pair may already have run

  // Switched on inside a gate, it meets that gate again.
  rb->SetVelocity({});
  bullet->transform().SetPosition({0, 0, 8});
  Steps(2);
  col->SetEnabled(true);
  Steps(2);
  EXPECT_EQ(gates[2]->triggers.size(), 1u);
}

TEST_F(PhysicsTest, DestroyingAndCreatingInsideCallbacksIsSafe) {
  // A bullet overlaps three triggers in one step; the first callback destroys the bullet and
  // the trigger, creates a new body, and changes a tag. The rest of the step must cope.
  // Counted outside the recorders: destroyed ones are freed at the end of the frame.
  int trapEntries = 0, bulletEntries = 0;
  GameObject* spawned = nullptr;
  for (int i = 0; i < 3; ++i) {
    GameObject* g = Object("Trap" + std::to_string(i), {0.1f * i, 0, 0});
    Box(g, {2, 2, 2}, true);
    g->AddComponent<Recorder>()->onTrigger = [&](Recorder& self, Collider& other) {
      ++trapEntries;
      other.gameObject().tag = "Untagged";
      scene->Destroy(&other.gameObject());
      scene->Destroy(&self.gameObject());
      spawned = Object("Debris", {0, 5, 0});
      Body(spawned);
      Box(spawned);
    };
  }
  GameObject* bullet = Object("Bullet", {0, 0, -3});
  bullet->tag = "Bullet";
  Rigidbody* rb = Body(bullet);
  Ball(bullet, 0.2f);
  bullet->AddComponent<Recorder>()->onTrigger = [&](Recorder&, Collider&) { ++bulletEntries; };
  rb->SetVelocity({0, 0, 100});
  Steps(3);
  EXPECT_EQ(trapEntries, 1);  // nothing reaches anyone once the bullet is gone
  EXPECT_LE(bulletEntries, 1);
  ASSERT_NE(spawned, nullptr);
  Steps(3);
  EXPECT_EQ(world().bodyCount(), 1);  // only the debris is left
  EXPECT_EQ(world().colliderCount(), 3);  // the debris and the two traps left standing
}

}  // namespace
}  // namespace engine::test
