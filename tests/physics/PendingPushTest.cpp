// A push given to a body that is not in the physics world yet (its object still inactive, as a
// template's copy is before it is switched on) is kept for when it joins, if the push is an
// immediate one; a push that acts over a step has no step to act in and is dropped.
#include "PhysicsFixture.h"

namespace engine::test {
namespace {

using PendingPush = PhysicsTest;

TEST_F(PendingPush, ImmediatePushesToABodyNotYetInTheWorldAreKeptOthersAreDropped) {
  struct Case {
    const char* name;
    ForceMode mode;
    float vx;  // after the first step, for (10, 0, 0) on a 2 kg body
  };
  const Case cases[] = {
      {"Impulse", ForceMode::Impulse, 5},
      {"VelocityChange", ForceMode::VelocityChange, 10},
      {"Force", ForceMode::Force, 0},
      {"Acceleration", ForceMode::Acceleration, 0},
  };
  float y = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = Object(c.name, {0, y += 10, 0});  // apart, so that no two bodies meet
    go->SetActive(false);
    Rigidbody* rb = Body(go);
    rb->mass = 2;
    Ball(go);
    rb->AddForce({10, 0, 0}, c.mode);
    rb->AddForce({10, 0, 0}, c.mode);  // pushes add up
    go->SetActive(true);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, 2 * c.vx, 1e-4f);
  }
}

// A kinematic body is moved by its owner alone: no push moves it.
TEST_F(PendingPush, NoPushMovesAKinematicBody) {
  float y = 0;
  for (ForceMode mode : {ForceMode::Force, ForceMode::Acceleration, ForceMode::Impulse, ForceMode::VelocityChange}) {
    SCOPED_TRACE(static_cast<int>(mode));
    GameObject* go = Object("Kinematic", {0, y -= 10, 0});
    Rigidbody* rb = Body(go, true);
    Ball(go);
    Steps(1);
    rb->AddForce({10, 0, 0}, mode);
    Steps(2);
    EXPECT_EQ(rb->velocity(), Vec3::Zero());
    EXPECT_NEAR(go->transform().position().x, 0, 1e-6f);
  }
}

}  // namespace
}  // namespace engine::test
