// What game code changes reaches Bullet although the world reads again only what the transforms'
// stamps and the settings' clock name: through hierarchies, before a ray cast without a step, and
// for bodies at rest, which a step neither moves nor reads.
#include <cmath>
#include <functional>
#include <ostream>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

// A plate two levels below a rig, hit by a ray along +z: its front face at z 4.9 to start with.
struct Rig {
  GameObject* rig = nullptr;
  GameObject* arm = nullptr;
  GameObject* plate = nullptr;
  GameObject* other = nullptr;  // somewhere else to hang the plate
  BoxCollider* box = nullptr;
};

Rig MakeRig(PhysicsTest& t, bool carried) {
  Rig r;
  r.rig = t.Object("Rig", {0, 0, 0});
  r.arm = t.scene->CreateGameObject("Arm", &r.rig->transform());
  r.arm->transform().SetLocalPosition({0, 0, 5});
  if (carried) t.Body(r.arm, true);  // the plate is then a child shape of the arm's body
  r.plate = t.scene->CreateGameObject("Plate", &r.arm->transform());
  r.box = t.Box(r.plate, {4, 4, 0.2f});
  r.other = t.Object("Other", {0, 0, 20});
  return r;
}

struct ChangeCase {
  const char* name;
  bool carried;
  std::function<void(Rig&)> change;
  uint32_t mask;
  float distance;  // from the ray's origin at z -10; NAN: no hit
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class RayAfterChangeTest : public PhysicsTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(RayAfterChangeTest, SeesTheChangeMadeSinceTheLastCastWithoutAStep) {
  const ChangeCase& c = GetParam();
  Rig r = MakeRig(*this, c.carried);
  RaycastHit hit;
  const auto cast = [&] { return Physics::Raycast(*scene, {0, 0, -10}, {0, 0, 1}, hit, INFINITY, c.mask); };
  Steps(1);
  ASSERT_TRUE(cast());  // the world is read, and nothing has changed since
  EXPECT_NEAR(hit.distance, 14.9f, 1e-3f);
  c.change(r);
  const bool hits = !std::isnan(c.distance);
  ASSERT_EQ(cast(), hits);
  if (hits) {
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  }
  // The step that follows keeps it so.
  Steps(1);
  ASSERT_EQ(cast(), hits);
  if (hits) {
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  }
}

const uint32_t kAll = 0xFFFFFFFFu, kLayer0 = 1u;

INSTANTIATE_TEST_SUITE_P(
    Changes, RayAfterChangeTest,
    ::testing::Values(
        ChangeCase{"RigMoved", false, [](Rig& r) { r.rig->transform().SetPosition({0, 0, 3}); }, kAll, 17.9f},
        ChangeCase{"ArmTurned", false, [](Rig& r) { r.arm->transform().SetLocalEulerAngles({0, 90, 0}); }, kAll, 13},
        ChangeCase{"ArmScaled", false, [](Rig& r) { r.arm->transform().SetLocalScale({1, 1, 10}); }, kAll, 14},
        ChangeCase{"PlateMovedOnItsArm", false, [](Rig& r) { r.plate->transform().SetLocalPosition({0, 0, 2}); },
                   kAll, 16.9f},
        ChangeCase{"PlateHungElsewhere", false,
                   [](Rig& r) { r.plate->transform().SetParent(&r.other->transform(), false); }, kAll, 29.9f},
        ChangeCase{"PlateOnAnotherLayer", false, [](Rig& r) { r.plate->SetLayer(5); }, kLayer0, NAN},
        ChangeCase{"PlateMadeThicker", false, [](Rig& r) { r.box->size = {4, 4, 2}; }, kAll, 14},
        ChangeCase{"PlateMadeTrigger", false, [](Rig& r) { r.box->isTrigger = true; }, kAll, NAN},
        ChangeCase{"PlateSwitchedOff", false, [](Rig& r) { r.box->SetEnabled(false); }, kAll, NAN},
        ChangeCase{"CarriedRigMoved", true, [](Rig& r) { r.rig->transform().SetPosition({0, 0, 3}); }, kAll, 17.9f},
        ChangeCase{"CarriedArmTurned", true, [](Rig& r) { r.arm->transform().SetLocalEulerAngles({0, 90, 0}); }, kAll,
                   13},
        ChangeCase{"CarriedPlateMovedOnItsArm", true,
                   [](Rig& r) { r.plate->transform().SetLocalPosition({0, 0, 2}); }, kAll, 16.9f},
        ChangeCase{"CarriedArmOnAnotherLayer", true, [](Rig& r) { r.arm->SetLayer(5); }, kLayer0, NAN},
        ChangeCase{"CarriedPlateMadeThicker", true, [](Rig& r) { r.box->size = {4, 4, 2}; }, kAll, 14}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, KinematicBodyBelowAMovedObjectMovesWithItInBullet) {
  // Only the cart is moved; the blade below it carries the body and the trigger.
  GameObject* cart = Object("Cart", {0, 0, 0});
  GameObject* blade = scene->CreateGameObject("Blade", &cart->transform());
  Body(blade, true);
  Box(blade, {1, 1, 1}, true);
  auto* bladeRec = blade->AddComponent<Recorder>();
  GameObject* crate = Object("Crate", {0, 0, 6});
  Box(crate);
  for (int i = 0; i < 30; ++i) {
    cart->transform().Translate({0, 0, 0.3f});
    Steps(1);
  }
  EXPECT_EQ(bladeRec->triggers, std::vector<std::string>{"Crate"});
}

// Boxes stacked on a floor, the top one inside a static trigger zone.
struct Pile {
  std::vector<GameObject*> boxes;
  std::vector<Recorder*> recs;
  GameObject* zone = nullptr;
  Recorder* zoneRec = nullptr;
};

Pile MakePile(PhysicsTest& t) {
  Pile p;
  t.Box(t.Object("Floor", {0, -0.5f, 0}), {10, 1, 10});
  for (int i = 0; i < 3; ++i) {
    GameObject* b = t.Object("Box" + std::to_string(i), {0, 0.5f + 1.001f * i, 0});
    t.Body(b, false, true);
    t.Box(b);
    p.recs.push_back(b->AddComponent<Recorder>());
    p.boxes.push_back(b);
  }
  p.zone = t.Object("Zone", {0, 2.5f, 0});
  t.Box(p.zone, {2, 0.5f, 2}, true);
  p.zoneRec = p.zone->AddComponent<Recorder>();
  return p;
}

size_t Events(const Pile& p) {
  size_t n = p.zoneRec->triggers.size();
  for (const Recorder* r : p.recs) n += r->collisions.size() + r->triggers.size();
  return n;
}

TEST_F(PhysicsTest, PileAtRestKeepsItsContactsUntilSomethingMovesThem) {
  Pile p = MakePile(*this);
  Steps(250);
  for (GameObject* b : p.boxes) ASSERT_TRUE(b->GetComponent<Rigidbody>()->IsSleeping()) << b->name;
  const int touching = world().touchingPairCount();
  const size_t events = Events(p);
  ASSERT_EQ(p.zoneRec->triggers, std::vector<std::string>{"Box2"});

  // At rest nothing is read again, and nothing is lost or begins anew.
  Steps(100);
  EXPECT_EQ(world().touchingPairCount(), touching);
  EXPECT_EQ(Events(p), events);

  // The zone leaves the sleeping box: their pair ends, and begins again, once, when it comes back.
  p.zone->transform().SetPosition({8, 2.5f, 0});
  Steps(2);
  EXPECT_EQ(world().touchingPairCount(), touching - 1);
  p.zone->transform().SetPosition({0, 2.5f, 0});
  Steps(2);
  EXPECT_EQ(world().touchingPairCount(), touching);
  EXPECT_EQ(p.zoneRec->triggers, (std::vector<std::string>{"Box2", "Box2"}));
  EXPECT_EQ(Events(p), events + 2);  // the zone's side and the box's
  EXPECT_TRUE(p.boxes[2]->GetComponent<Rigidbody>()->IsSleeping());  // a trigger wakes nothing

  // Switched off, the zone leaves its pair at once; switched on, it meets the box anew.
  Collider* zone = p.zone->GetComponent<Collider>();
  zone->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(world().touchingPairCount(), touching - 1);
  zone->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(world().touchingPairCount(), touching);
  EXPECT_EQ(p.zoneRec->triggers.size(), 3u);
}

TEST_F(PhysicsTest, SleepingBodyPushedByAKinematicOneFollowsItInTheStepItWakes) {
  Box(Object("Floor", {0, -0.5f, 0}), {20, 1, 20});
  GameObject* crate = Object("Crate", {0, 0.5f, 0});
  Rigidbody* rb = Body(crate, false, true);
  Box(crate);
  auto* crateRec = crate->AddComponent<Recorder>();
  GameObject* pusher = Object("Pusher", {-1.5f, 0.5f, 0});
  Rigidbody* pusherRb = Body(pusher, true);
  Box(pusher);
  Steps(200);
  ASSERT_TRUE(rb->IsSleeping());
  const Vec3 rested = crate->transform().position();
  // Where the crate's transform is when the step that woke it reports, and how fast they met.
  std::vector<Vec3> atContact, relative, pusherSpeed;
  crateRec->onCollision = [&](Recorder&, const Collision& c) {
    atContact.push_back(crate->transform().position());
    relative.push_back(c.relativeVelocity);
    pusherSpeed.push_back(pusherRb->velocity());
  };
  for (int i = 0; i < 10; ++i) {
    pusher->transform().Translate({0.1f, 0, 0});
    Steps(1);
  }
  ASSERT_EQ(atContact.size(), 1u);
  EXPECT_GT(atContact[0].x, rested.x);  // already written back by the step in which it was hit
  EXPECT_EQ(relative[0], pusherSpeed[0]);  // the crate still lay still before that step
  EXPECT_GT(crate->transform().position().x, rested.x + 0.4f);
}

TEST_F(PhysicsTest, TriggerApproachedSlowlyBeginsWhenTheShapesOverlap) {
  // Bullet reports points a little before the shapes touch; the pair begins only once they overlap.
  GameObject* zone = Object("Zone", {0, 0, 1});
  Box(zone, {2, 2, 1}, true);
  auto* zoneRec = zone->AddComponent<Recorder>();
  GameObject* ball = Object("Ball", {0, 0, -0.05f});
  Rigidbody* rb = Body(ball);
  Ball(ball, 0.5f);
  std::vector<float> at;  // the ball's front when the zone heard of it
  zoneRec->onTrigger = [&](Recorder&, Collider&) { at.push_back(ball->transform().position().z + 0.5f); };
  rb->SetVelocity({0, 0, 0.25f});  // 5 mm a step
  Steps(40);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_GE(at[0], 0.5f);         // the zone's face
  EXPECT_LT(at[0], 0.5f + 0.01f);  // and no later than the step that crossed it
}

// Writes down its body's velocity in every fixed step, just before the physics step.
struct Speedometer : BehaviourT<Speedometer> {
  Vec3 last{};
  void FixedUpdate() override { last = gameObject().GetComponent<Rigidbody>()->velocity(); }
};

TEST_F(PhysicsTest, BodyWokenByAHitIsWrittenBackAndMetWithTheSpeedItHad) {
  Box(Object("Floor", {0, -0.5f, 0}), {20, 1, 20});
  GameObject* crate = Object("Crate", {0, 0.5f, 0});
  Body(crate, false, true);
  Box(crate);
  auto* crateRec = crate->AddComponent<Recorder>();
  Steps(200);
  ASSERT_TRUE(crate->GetComponent<Rigidbody>()->IsSleeping());
  const Vec3 rested = crate->transform().position();

  auto* crateSpeed = crate->AddComponent<Speedometer>();
  // Fast enough to wake the crate and touch it in one step.
  GameObject* ram = Object("Ram", {-4, 0.5f, 0});
  Rigidbody* ramRb = Body(ram);
  Box(ram, {0.5f, 0.5f, 0.5f});
  auto* ramSpeed = ram->AddComponent<Speedometer>();
  ramRb->SetVelocity({20, 0, 0});
  std::vector<Vec3> seen;  // the speeds the two had just before the step in which they met
  crateRec->onCollision = [&](Recorder&, const Collision& c) {
    if (c.gameObject == ram) seen.push_back(ramSpeed->last - crateSpeed->last);
  };
  Steps(30);
  ASSERT_EQ(seen.size(), 1u);
  // Both speeds are the ones from before the step, to the bit, the sleeping crate's too.
  EXPECT_EQ(crateRec->collisions.back().relativeVelocity, seen[0]);
  EXPECT_GT(crate->transform().position().x, rested.x + 0.2f);  // it moved, and its transform followed
}

// A thin trigger plate at z and a small swept ball, the bullet, at the origin.
class SweepTest : public PhysicsTest {
 protected:
  void PlateAt(float z) {
    GameObject* plate = Object("Plate", {0, 0, z});
    Box(plate, {2, 2, 0.05f}, true);
    plateRec = plate->AddComponent<Recorder>();
    bullet = Object("Bullet", {0, 0, 0});
    rb = Body(bullet);
    rb->continuousDetection = true;
    Ball(bullet, 0.1f);
  }
  Recorder* plateRec = nullptr;
  GameObject* bullet = nullptr;
  Rigidbody* rb = nullptr;
};

TEST_F(SweepTest, RestingFastBodyPutElsewhereDoesNotSweepThroughWhatLiesBetween) {
  PlateAt(5);
  Steps(150);
  ASSERT_TRUE(rb->IsSleeping());
  bullet->transform().SetPosition({0, 0, 10});  // game code puts it past the plate
  Steps(2);
  EXPECT_TRUE(plateRec->triggers.empty());
  // Shot back through it, it meets it.
  rb->SetVelocity({0, 0, -150});
  Steps(3);
  EXPECT_EQ(plateRec->triggers, std::vector<std::string>{"Bullet"});
}

TEST_F(SweepTest, FastBodyThroughAThinTriggerAndBackEntersItEachTime) {
  // Only the sweeps see these entries: the bullet jumps the plate in one step.
  PlateAt(4.5f);
  rb->SetVelocity({0, 0, 150});
  Steps(4);
  rb->SetVelocity({0, 0, -150});
  Steps(5);
  EXPECT_EQ(plateRec->triggers, (std::vector<std::string>{"Bullet", "Bullet"}));
  EXPECT_LT(bullet->transform().position().z, 0);
}

TEST_F(PhysicsTest, SettingsAssignedAtRestTakeEffectAtTheNextStep) {
  // Plain fields of components that are in the world already, changed while everything rests.
  Box(Object("Floor", {0, -0.5f, 0}), {20, 1, 20});
  GameObject* crate = Object("Crate", {0, 0.5f, 0});
  Rigidbody* rb = Body(crate, false, true);
  BoxCollider* box = Box(crate);
  GameObject* lift = Object("Lift", {5, 0.5f, 0});
  Rigidbody* liftRb = Body(lift, true);
  Box(lift);
  Steps(200);
  ASSERT_TRUE(rb->IsSleeping());

  box->size = {1, 3, 1};  // taller: it stands on the floor 1 unit higher once rebuilt
  Steps(60);
  EXPECT_NEAR(crate->transform().position().y, 1.5f, 0.05f);

  liftRb->isKinematic = false;  // released, it falls onto the floor too
  liftRb->useGravity = true;
  lift->transform().SetPosition({5, 3, 0});
  Steps(80);
  EXPECT_NEAR(lift->transform().position().y, 0.5f, 0.05f);

  rb->useGravity = false;
  rb->SetVelocity({0, 1, 0});
  Steps(50);
  EXPECT_NEAR(crate->transform().position().y, 1.5f + 1, 0.05f);  // rises without falling back
}

// Every entry of one step, both sides, in the order of the callbacks.
TEST_F(PhysicsTest, PairsBegunInOneStepAreReportedInTheOrderOfTheirFirstPoints) {
  std::vector<std::string> log;
  auto listen = [&](GameObject* go) {
    go->AddComponent<Recorder>()->onTrigger = [&log](Recorder& r, Collider& other) {
      log.push_back(r.gameObject().name + ">" + other.gameObject().name);
    };
  };
  // Static boxes that a kinematic trigger will be put onto at once, made out of order in space.
  for (int i : {2, 0, 3, 1}) {
    GameObject* s = Object("Static" + std::to_string(i), {1.5f * i, 0, 0});
    Box(s, {1, 1, 1});
    listen(s);
  }
  GameObject* sweeper = Object("Sweeper", {0, 10, 0});
  Body(sweeper, true);
  Box(sweeper, {6, 1, 1}, true);
  listen(sweeper);
  // Two fast bullets that cross thin plates in that same step, seen by the sweeps only.
  std::vector<Rigidbody*> bullets;
  for (int i : {1, 0}) {
    GameObject* plate = Object("Plate" + std::to_string(i), {20.0f + 3 * i, 0, 1.5f});
    Box(plate, {1, 1, 0.05f}, true);
    listen(plate);
    GameObject* bullet = Object("Bullet" + std::to_string(i), {20.0f + 3 * i, 0, 0});
    Rigidbody* rb = Body(bullet);
    rb->continuousDetection = true;
    Ball(bullet, 0.1f);
    listen(bullet);
    bullets.push_back(rb);
  }
  Steps(2);
  ASSERT_TRUE(log.empty());
  sweeper->transform().SetPosition({2.25f, 0, 0});
  for (Rigidbody* rb : bullets) rb->SetVelocity({0, 0, 150});
  Steps(1);
  // Sweeps first, in the order of the bodies; then Bullet's manifolds in its order; each pair on both sides.
  EXPECT_EQ(log, (std::vector<std::string>{"Bullet1>Plate1", "Plate1>Bullet1", "Bullet0>Plate0", "Plate0>Bullet0",
                                           "Static1>Sweeper", "Sweeper>Static1", "Static0>Sweeper", "Sweeper>Static0",
                                           "Static2>Sweeper", "Sweeper>Static2", "Static3>Sweeper", "Sweeper>Static3"}));
}

}  // namespace
}  // namespace engine::test
