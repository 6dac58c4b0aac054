// Pairs that are left out of the narrow phase, and the ones around them that must still meet.
#include <algorithm>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

// A runner as the game builds it: a kinematic body with a trigger around its own kinematic bone
// bodies, and a holder carrying a shield body whose trigger catches bullets.
struct Runner {
  GameObject* root = nullptr;
  Recorder* rec = nullptr;
  std::vector<GameObject*> bones;
  std::vector<Recorder*> boneRecs;
  GameObject* shield = nullptr;
  Recorder* shieldRec = nullptr;
};

Runner MakeRunner(PhysicsTest& t, Vec3 at) {
  Runner r;
  r.root = t.Object("Runner", at);
  t.Body(r.root, true);
  t.Box(r.root, {1, 2, 2}, true);
  r.rec = r.root->AddComponent<Recorder>();
  // Bones nested as a ragdoll's are: the second hangs below the first.
  Transform* parent = &r.root->transform();
  for (int k = 0; k < 3; ++k) {
    GameObject* bone = t.scene->CreateGameObject("Bone" + std::to_string(k), parent);
    bone->transform().SetLocalPosition({0, k == 1 ? 0.3f : -0.3f, 0});
    t.Body(bone, true);
    BoxCollider* box = t.Box(bone, {0.2f, 0.3f, 0.2f});
    if (k == 2) box->center = {0, 0.05f, 0};  // a compound body, whose children pair one by one
    r.boneRecs.push_back(bone->AddComponent<Recorder>());
    r.bones.push_back(bone);
    if (k == 0) parent = &bone->transform();
  }
  GameObject* holder = t.scene->CreateGameObject("Holder", &r.root->transform());
  t.Body(holder, true);
  r.shield = t.scene->CreateGameObject("Shield", &holder->transform());
  r.shield->transform().SetLocalPosition({0, 0, 0.8f});
  t.Body(r.shield, true);
  t.Box(r.shield, {0.8f, 1, 0.1f}, true);
  r.shieldRec = r.shield->AddComponent<Recorder>();
  return r;
}

TEST_F(PhysicsTest, BodysTriggerNeverReportsItsOwnChildBodiesButStillEverythingElse) {
  Runner r = MakeRunner(*this, {0, 0, 0});
  // Foreign things on the way: a kinematic piece, a static wall and another runner's bone.
  GameObject* piece = Object("Piece", {0, 0, 3});
  Body(piece, true);
  Box(piece);
  GameObject* wall = Object("Wall", {0, 0, 6});
  Box(wall, {2, 2, 0.5f});
  Runner other = MakeRunner(*this, {0, 0, 9});
  other.root->GetComponent<Collider>()->SetEnabled(false);  // its bones alone are in the way
  other.shield->GetComponent<Collider>()->SetEnabled(false);

  Steps(3);  // the runner's own parts overlap its trigger from the start
  EXPECT_TRUE(r.rec->triggers.empty());
  EXPECT_TRUE(r.shieldRec->triggers.empty());
  for (Recorder* b : r.boneRecs) EXPECT_TRUE(b->triggers.empty());
  EXPECT_EQ(world().touchingPairCount(), 0);

  for (int i = 0; i < 50; ++i) {
    r.root->transform().Translate({0, 0, 0.2f});
    Steps(1);
  }
  // The other runner's bones begin in one step, in no set order.
  auto sortedTail = [](std::vector<std::string> v) {
    if (v.size() > 2) std::sort(v.begin() + 2, v.end());
    return v;
  };
  const std::vector<std::string> met{"Piece", "Wall", "Bone0", "Bone1", "Bone2"};
  EXPECT_EQ(sortedTail(r.rec->triggers), met);
  EXPECT_EQ(sortedTail(r.shieldRec->triggers), met);
  for (Recorder* b : r.boneRecs) EXPECT_TRUE(b->triggers.empty());
  for (Recorder* b : other.boneRecs) {
    std::sort(b->triggers.begin(), b->triggers.end());
    EXPECT_EQ(b->triggers, (std::vector<std::string>{"Runner", "Shield"}));
  }
}

TEST_F(PhysicsTest, OwnPartsStaySilentAsARagdollAndMeetOnceTheyLeaveTheHierarchy) {
  Runner r = MakeRunner(*this, {0, 0, 0});
  Steps(2);
  // Death: the bones fall as dynamic bodies, still below the runner, and stay unreported.
  for (GameObject* bone : r.bones) {
    bone->GetComponent<Rigidbody>()->SetKinematic(false);
    bone->GetComponent<Rigidbody>()->SetUseGravity(true);
  }
  Steps(10);
  EXPECT_TRUE(r.rec->triggers.empty());
  for (Recorder* b : r.boneRecs) EXPECT_TRUE(b->triggers.empty());
  EXPECT_LT(r.bones[0]->transform().position().y, -0.4f);
  // A thrown shield is no longer the runner's: the same trigger meets it like any other body.
  r.shield->transform().SetParent(nullptr);
  Steps(2);
  EXPECT_EQ(r.rec->triggers, std::vector<std::string>{"Shield"});
  EXPECT_EQ(r.shieldRec->triggers, std::vector<std::string>{"Runner"});
}

TEST_F(PhysicsTest, TriggerWithoutBodyIgnoresBodiesBelowItsObjectOnly) {
  // A turret man: a static trigger over his own kinematic ragdoll, hit by a bullet.
  GameObject* man = Object("Man", {0, 0, 0});
  Box(man, {1, 2, 1}, true);
  auto* manRec = man->AddComponent<Recorder>();
  GameObject* limb = scene->CreateGameObject("Limb", &man->transform());
  Body(limb, true);
  Box(limb, {0.3f, 0.3f, 0.3f});
  GameObject* bullet = Object("Bullet", {0, 0, -2});
  Body(bullet)->SetVelocity({0, 0, 10});
  Ball(bullet, 0.1f);
  Steps(30);
  EXPECT_EQ(manRec->triggers, std::vector<std::string>{"Bullet"});
}

TEST_F(PhysicsTest, KinematicBodyLeftStillHoldsWhatRestsOnItAndCarriesItWhenMoved) {
  GameObject* platform = Object("Platform", {0, 0, 0});
  Body(platform, true);
  Box(platform, {4, 0.5f, 4});
  GameObject* ball = Object("Ball", {0, 1, 0});
  Body(ball, false, true);
  Box(ball, {0.5f, 0.5f, 0.5f});
  auto* rec = ball->AddComponent<Recorder>();
  Steps(150);  // lands, settles and goes to rest on a platform that never moved
  EXPECT_FALSE(rec->collisions.empty());
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
  const size_t landed = rec->collisions.size();
  // Moved again, it lifts the resting ball.
  for (int i = 0; i < 10; ++i) {
    platform->transform().Translate({0, 0.05f, 0});
    Steps(1);
  }
  EXPECT_GT(ball->transform().position().y, 0.9f);
  EXPECT_EQ(rec->collisions.size(), landed);  // the resting contact went on: no new entry
}

}  // namespace
}  // namespace engine::test
