// Rigid bodies under gravity, forces, drag, kinematic motion, transforms and springs.
#include <cmath>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

TEST_F(PhysicsTest, BodyFallsAsGravitySaysAndWritesItsTransform) {
  GameObject* go = Object("Ball", {0, 100, 0});
  Body(go, false, true);
  Ball(go);
  const int n = 50;
  Steps(n);
  const float g = 9.81f, dt = Time::fixedDeltaTime;
  // Semi-implicit Euler: v = n g dt, y drop = g dt^2 n (n + 1) / 2; within 2 % of the exact 4.905.
  EXPECT_NEAR(go->GetComponent<Rigidbody>()->velocity().y, -g * dt * n, 1e-3f);
  EXPECT_NEAR(go->transform().position().y, 100 - g * dt * dt * n * (n + 1) / 2, 1e-3f);
  EXPECT_NEAR(go->transform().position().y, 100 - 0.5f * g * 1.0f, 0.1f);
  EXPECT_FLOAT_EQ(go->transform().position().x, 0);
}

struct ForceCase {
  ForceMode mode;
  float expectedVx;  // after one step, for (10, 0, 0) on a 2 kg body
};
// Names the case by its mode: gtest would otherwise print the struct's bytes into the test name.
void PrintTo(const ForceCase& c, std::ostream* os) {
  switch (c.mode) {
    case ForceMode::Force: *os << "Force"; break;
    case ForceMode::Acceleration: *os << "Acceleration"; break;
    case ForceMode::Impulse: *os << "Impulse"; break;
    case ForceMode::VelocityChange: *os << "VelocityChange"; break;
  }
}

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityByItsRule) {
  GameObject* go = Object("Body", {});
  Rigidbody* rb = Body(go);
  rb->mass = 2;
  Ball(go);
  Steps(1);  // the body is in the world with its mass
  rb->AddForce({10, 0, 0}, GetParam().mode);
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, GetParam().expectedVx, 1e-4f);
  EXPECT_NEAR(rb->velocity().y, 0, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{ForceMode::Force, 10 / 2.f * 0.02f},
                                           ForceCase{ForceMode::Acceleration, 10 * 0.02f},
                                           ForceCase{ForceMode::Impulse, 10 / 2.f},
                                           ForceCase{ForceMode::VelocityChange, 10}));

TEST_F(PhysicsTest, ImpulseRightAfterInstantiateIsKept) {
  // A turret copies its bullet template and pushes it in the same call.
  GameObject* ammo = Object("Ammo", {});
  Rigidbody* rb = Body(ammo);
  rb->mass = 0.5f;
  Ball(ammo, 0.1f);
  ammo->SetActive(false);
  GameObject* shot = scene->Instantiate(*ammo, {0, 0, 0}, Quat::Identity());
  shot->SetActive(true);
  shot->GetComponent<Rigidbody>()->AddForce({0, 0, 5}, ForceMode::Impulse);
  Steps(5);
  EXPECT_NEAR(shot->GetComponent<Rigidbody>()->velocity().z, 10, 1e-4f);
  EXPECT_NEAR(shot->transform().position().z, 10 * 5 * 0.02f, 1e-3f);
  // The template's body was never touched.
  EXPECT_EQ(rb->velocity(), Vec3::Zero());
}

TEST_F(PhysicsTest, DragSlowsByItsStepRule) {
  GameObject* go = Object("Body", {});
  Rigidbody* rb = Body(go);
  rb->drag = 5;
  Ball(go);
  rb->SetVelocity({10, 0, 0});
  Steps(10);
  EXPECT_NEAR(rb->velocity().x, 10 / std::pow(1 + 5 * 0.02f, 10.0f), 1e-3f);
  // Drag set later by game code takes effect at the next step.
  rb->drag = 0;
  float v = rb->velocity().x;
  Steps(3);
  EXPECT_NEAR(rb->velocity().x, v, 1e-5f);
}

TEST_F(PhysicsTest, ExplosionPointsAwayFromShiftedCentreAndFallsOff) {
  // Impulse mode makes the velocity the push itself: force * (1 - d / r) / mass.
  struct Case {
    Vec3 at;
    float expectedSpeed;
  };
  const Vec3 blast{0, 0, 0};
  const float force = 10, radius = 10, up = 1;
  const Case cases[] = {{{3, 0, 0}, force * 0.7f}, {{0, 0, 6}, force * 0.4f}, {{11, 0, 0}, 0}, {{10, 0, 0}, 0}};
  std::vector<Rigidbody*> bodies;
  for (const Case& c : cases) {
    GameObject* go = Object("Piece", c.at);
    bodies.push_back(Body(go));
    Box(go, {0.2f, 0.2f, 0.2f});
  }
  Steps(1);
  for (Rigidbody* rb : bodies) rb->AddExplosionForce(force, blast, radius, up, ForceMode::Impulse);
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(i);
    Vec3 v = bodies[i]->velocity();
    EXPECT_NEAR(v.Magnitude(), cases[i].expectedSpeed, 1e-4f);
    if (cases[i].expectedSpeed > 0) {
      Vec3 away = (cases[i].at - Vec3{0, -up, 0}).Normalized();
      EXPECT_NEAR(Dot(v.Normalized(), away), 1, 1e-5f);
      EXPECT_GT(v.y, 0);  // the shifted centre lifts
    }
  }
}

TEST_F(PhysicsTest, KinematicBodyMovedByTransformPushesDynamicOne) {
  GameObject* pusher = Object("Pusher", {-3, 0, 0});
  Body(pusher, true);
  Box(pusher);
  GameObject* crate = Object("Crate", {0, 0, 0});
  Rigidbody* crateRb = Body(crate);
  Box(crate);
  for (int i = 0; i < 60; ++i) {
    pusher->transform().Translate({0.1f, 0, 0});  // 5 units per second
    Steps(1);
  }
  EXPECT_NEAR(pusher->transform().position().x, -3 + 6.0f, 1e-4f);  // never pushed back
  EXPECT_GT(crate->transform().position().x, pusher->transform().position().x + 0.9f);
  EXPECT_GT(crateRb->velocity().x, 1);
}

TEST_F(PhysicsTest, TeleportAndReparentKeepBodyWhereTheTransformSays) {
  GameObject* go = Object("Body", {0, 0, 0});
  Rigidbody* rb = Body(go);
  Ball(go);
  rb->SetVelocity({1, 0, 0});
  Steps(1);
  go->transform().SetPosition({20, 5, 0});  // game code moves a dynamic body
  Steps(1);
  EXPECT_NEAR(go->transform().position().x, 20.02f, 1e-4f);
  EXPECT_NEAR(go->transform().position().y, 5, 1e-5f);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);  // a teleport keeps the velocity

  GameObject* holder = Object("Holder", {100, 0, 0});
  holder->transform().SetEulerAngles({0, 90, 0});
  Vec3 before = go->transform().position();
  go->transform().SetParent(&holder->transform(), true);
  Steps(1);
  EXPECT_NEAR(Distance(go->transform().position(), before + Vec3{0.02f, 0, 0}), 0, 1e-3f);
  go->transform().SetParent(nullptr, true);
  Steps(1);
  EXPECT_NEAR(Distance(go->transform().position(), before + Vec3{0.04f, 0, 0}), 0, 1e-3f);
}

TEST_F(PhysicsTest, ReleasedKinematicBodyTakesTheVelocityGivenToIt) {
  // The runner's death: bones stop being kinematic and get a velocity in the same call.
  GameObject* a = Object("BoneA", {0, 0, 0});
  Rigidbody* ra = Body(a, true);
  Box(a);
  GameObject* b = Object("BoneB", {5, 0, 0});
  Rigidbody* rbB = Body(b, true);
  Box(b);
  Steps(3);
  EXPECT_EQ(a->transform().position(), Vec3::Zero());
  ra->SetKinematic(false);
  ra->SetVelocity({0, 1, -5});
  rbB->isKinematic = false;  // the plain field works as well
  rbB->SetVelocity({0, 1, -5});
  Steps(10);
  EXPECT_NEAR(a->transform().position().z, -5 * 0.2f, 1e-3f);
  EXPECT_NEAR(b->transform().position().z, -5 * 0.2f, 1e-3f);
  EXPECT_NEAR(b->transform().position().x, 5, 1e-4f);
}

TEST_F(PhysicsTest, SpringPullsBodyBackTowardsItsAnchorAndStrengthCanChange) {
  // Two bodies hung on the world where they start, both pulled 1 unit aside.
  auto make = [&](float z) {
    GameObject* go = Object("Bird", {0, 0, z});
    Rigidbody* rb = Body(go);
    Ball(go, 0.1f);
    auto* j = go->AddComponent<SpringJoint>();
    j->spring = 50;
    j->damper = 0;
    return rb;
  };
  Rigidbody* soft = make(0);
  Rigidbody* stiff = make(10);
  Steps(1);
  stiff->gameObject().GetComponent<SpringJoint>()->SetSpring(400);
  soft->transform().Translate({1, 0, 0});
  stiff->transform().Translate({1, 0, 0});
  Steps(4);
  float softX = soft->transform().position().x, stiffX = stiff->transform().position().x;
  EXPECT_LT(softX, 0.95f);
  EXPECT_LT(soft->velocity().x, 0);  // heading back to the anchor
  EXPECT_LT(stiffX, softX);          // the stronger spring returns faster
  // Undamped k = 50, m = 1: a quarter period is about 0.22 s, so by then it is near the anchor.
  Steps(7);
  EXPECT_LT(std::fabs(soft->transform().position().x), 0.2f);
}

TEST_F(PhysicsTest, SpringToAConnectedBodyDragsItAlong) {
  GameObject* anchor = Object("Anchor", {0, 5, 0});
  Rigidbody* anchorRb = Body(anchor, true);
  GameObject* bird = Object("Bird", {1, 4, 0});
  Body(bird);
  Ball(bird, 0.1f);
  auto* j = bird->AddComponent<SpringJoint>();
  j->connectedBody = anchorRb;
  j->spring = 200;
  j->damper = 5;
  for (int i = 0; i < 100; ++i) {
    anchor->transform().Translate({0, 0.05f, 0});
    Steps(1);
  }
  // The anchor rose 5 units; the bird followed, keeping roughly its offset.
  EXPECT_NEAR(bird->transform().position().y, 9, 0.5f);
  EXPECT_NEAR(bird->transform().position().x, 1, 0.2f);
}

TEST_F(PhysicsTest, SameInputsGiveTheSameRunBitForBit) {
  auto run = [&] {
    SetUp();
    GameObject* floor = Object("Floor", {0, -0.5f, 0});
    Box(floor, {20, 1, 20});
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 12; ++i) {
      GameObject* go = Object("Box", {0.3f * (i % 3), 0.6f + 1.1f * i, 0.2f * (i % 2)});
      go->transform().SetEulerAngles({0, 7.0f * i, 0});
      Body(go, false, true);
      Box(go);
      boxes.push_back(go);
    }
    Steps(150);
    std::vector<float> out;
    for (GameObject* b : boxes) {
      Vec3 p = b->transform().position();
      Quat q = b->transform().rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    TearDown();
    return out;
  };
  std::vector<float> first = run(), second = run();
  EXPECT_EQ(first, second);
  // The stack has settled on the floor rather than fallen through it.
  float lowest = 1e9f;
  for (size_t i = 1; i < first.size(); i += 7) lowest = std::min(lowest, first[i]);
  EXPECT_GT(lowest, 0.3f);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST_F(PhysicsTest, CollidersLeaveTheirBodyWhenDestroyedAloneOrDetached) {
  GameObject* cart = Object("Cart", {0, 0, 0});
  Rigidbody* rb = Body(cart);
  BoxCollider* hull = Box(cart, {2, 1, 1});
  GameObject* mast = scene->CreateGameObject("Mast", &cart->transform());
  mast->transform().SetLocalPosition({0, 3, 0});
  SphereCollider* top = Ball(mast, 0.5f);
  Steps(1);
  EXPECT_EQ(top->attachedRigidbody(), rb);

  scene->Destroy(hull);  // the collider goes, the object and its body stay
  rb->SetVelocity({0, 0, 5});
  Steps(10);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(*scene, {0, 0, -5}, {0, 0, 1}, hit, 20));
  ASSERT_TRUE(Physics::Raycast(*scene, {0, 10, 1}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, top);  // the mast moved on with the body
  EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);

  mast->transform().SetParent(nullptr, true);  // now a static collider where it was left
  Steps(10);
  EXPECT_EQ(top->attachedRigidbody(), nullptr);
  EXPECT_NEAR(mast->transform().position().z, 1, 1e-3f);
  EXPECT_NEAR(cart->transform().position().z, 2, 1e-3f);
  ASSERT_TRUE(Physics::Raycast(*scene, {0, 10, 1}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, top);
}

TEST_F(PhysicsTest, ColliderWithNothingToBuildFromBelongsToItsBodyOnlyWhileTheBodyIsOn) {
  // Two bodies, so that switching one off leaves the other's shapeless collider alone.
  GameObject* cart = Object("Cart", {0, 0, 0});
  Rigidbody* rb = Body(cart);
  GameObject* sail = scene->CreateGameObject("Sail", &cart->transform());
  auto* empty = sail->AddComponent<MeshCollider>();  // no vertices: no shape
  GameObject* boat = Object("Boat", {5, 0, 0});
  Rigidbody* boatRb = Body(boat);
  auto* boatEmpty = boat->AddComponent<MeshCollider>();
  Steps(1);
  EXPECT_EQ(empty->attachedRigidbody(), rb);
  EXPECT_EQ(boatEmpty->attachedRigidbody(), boatRb);
  rb->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(empty->attachedRigidbody(), nullptr);
  EXPECT_EQ(boatEmpty->attachedRigidbody(), boatRb);
  rb->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(empty->attachedRigidbody(), rb);
  boatEmpty->SetEnabled(false);  // gone from its body's list: the body's removal must not reach it
  boatRb->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(boatEmpty->attachedRigidbody(), nullptr);
  EXPECT_EQ(empty->attachedRigidbody(), rb);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST_F(PhysicsTest, CollidersBelowAChildFollowItAndLeaveWithIt) {
  // Cart > Arm > Hand: the collider sits two levels below the body, with nothing on the arm.
  GameObject* cart = Object("Cart", {0, 0, 0});
  Rigidbody* rb = Body(cart);
  Box(cart, {1, 1, 1});
  GameObject* arm = scene->CreateGameObject("Arm", &cart->transform());
  arm->transform().SetLocalPosition({0, 3, 0});
  GameObject* hand = scene->CreateGameObject("Hand", &arm->transform());
  hand->transform().SetLocalPosition({0, 1, 0});
  SphereCollider* grip = Ball(hand, 0.5f);
  Steps(1);
  ASSERT_EQ(grip->attachedRigidbody(), rb);
  RaycastHit hit;

  // The arm swings out to the side: the hand goes with it, in the body's shape.
  arm->transform().SetLocalPosition({2, 3, 0});
  Steps(1);
  ASSERT_TRUE(Physics::Raycast(*scene, {2, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, grip);
  EXPECT_NEAR(hit.point.y, 4.5f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast(*scene, {0, 10, 0}, {0, -1, 0}, hit, 7));  // nothing left above the cart

  // The arm is taken off the cart: the hand is static where it was, the cart moves on alone.
  arm->transform().SetParent(nullptr, true);
  rb->SetVelocity({0, 0, 5});
  Steps(10);
  EXPECT_EQ(grip->attachedRigidbody(), nullptr);
  EXPECT_NEAR(cart->transform().position().z, 1, 1e-3f);
  ASSERT_TRUE(Physics::Raycast(*scene, {2, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, grip);
  EXPECT_NEAR(hit.point.z, 0, 1e-3f);

  // Hung under the moving cart again, it becomes part of the cart's shape once more.
  arm->transform().SetParent(&cart->transform(), true);
  Steps(1);
  EXPECT_EQ(grip->attachedRigidbody(), rb);
}

}  // namespace
}  // namespace engine::test
