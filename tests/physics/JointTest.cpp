// Spring joints: chains of bodies that start kinematic and are let go (from a scene file), bodies
// nested under dynamic bodies, and springs stiffer than one step can carry.
#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/assets/SceneLoader.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine::test {
namespace {

float Gap(const SpringJoint& j) {
  const Vec3 here = j.transform().TransformPoint(j.anchor);
  const Vec3 there = j.connectedBody->transform().TransformPoint(j.connectedAnchor);
  return (here - there).Magnitude();
}

// Chain.json holds one chain of three bones (hips, chest, head, with the runner's masses and
// springs) twice: each bone a child of the one above it, and the three bones side by side.
struct ChainCase {
  const char* root;
  std::vector<std::string> bones;  // paths below the root, top of the chain first
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.root; }

class SpringChain : public ::testing::TestWithParam<ChainCase> {
 protected:
  void SetUp() override {
    Layers::Reset();
    RegisterPhysicsTypes();
    SceneLoadResult r = SceneLoader(DEFLECT_TEST_DATA).Load("Chain.json");
    ASSERT_TRUE(r.scene) << (r.errors.empty() ? "" : r.errors[0]);
    scene = r.scene.get();
    SceneManager::SetActiveScene(std::move(r.scene));
    FrameLoop::Reset();
    root = scene->FindByPath(GetParam().root);
    ASSERT_NE(root, nullptr);
    for (const std::string& path : GetParam().bones) {
      GameObject* go = scene->FindByPath(std::string(GetParam().root) + "/" + path);
      ASSERT_NE(go, nullptr) << path;
      bones.push_back(go->GetComponent<Rigidbody>());
      if (auto* j = go->GetComponent<SpringJoint>()) joints.push_back(j);
    }
  }
  void TearDown() override {
    SceneManager::Shutdown();
    Layers::Reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) FrameLoop::Frame(1.0f / 60);
  }
  float WorstGap() const {
    float worst = 0;
    for (const SpringJoint* j : joints) worst = std::max(worst, Gap(*j));
    return worst;
  }

  Scene* scene = nullptr;
  GameObject* root = nullptr;
  std::vector<Rigidbody*> bones;
  std::vector<SpringJoint*> joints;
};

TEST_P(SpringChain, ReleasedChainFallsAndLiesJoinedAtItsPlacedAnchors) {
  Frames(2);  // one physics step: the joints are built where the file put the chain
  std::vector<Vec3> placed;
  for (const SpringJoint* j : joints) placed.push_back(j->connectedAnchor);
  // Placed somewhere else after switching on, in the same frame as a body that joins the world
  // (which rebuilds every joint before the poses reach Bullet).
  root->transform().SetPosition(root->transform().position() + Vec3{3, 0, -4});
  GameObject* other = scene->CreateGameObject("Other");
  other->transform().SetPosition({-10, 1, 0});
  other->AddComponent<Rigidbody>();
  // Carried along as the runner carries its bones, then let go the way a death does.
  for (int i = 0; i < 20; ++i) {
    root->transform().Translate({0, 0, 0.1f});
    Frames(1);
  }
  EXPECT_LT(WorstGap(), 1e-3f);
  for (Rigidbody* b : bones) {
    b->SetKinematic(false);
    b->SetUseGravity(true);
    b->SetVelocity({0, 1, -5});
  }
  bones.back()->SetAngularVelocity({4, 0, 2});  // struck at the top: the chain tumbles as it falls
  Frames(45);
  // Just landed: stretched a little by the impact, no more.
  EXPECT_GT(WorstGap(), 1e-3f);
  EXPECT_LT(WorstGap(), 0.1f);
  // While it is stretched a body leaves the world, and every joint is rebuilt.
  scene->Destroy(other);
  Frames(135);
  EXPECT_LT(WorstGap(), 0.05f);
  for (size_t i = 0; i < joints.size(); ++i) {
    SCOPED_TRACE(joints[i]->gameObject().name);
    EXPECT_LT((joints[i]->connectedAnchor - placed[i]).Magnitude(), 1e-4f) << "taken once, when joined";
  }
  for (Rigidbody* b : bones) {
    EXPECT_FALSE(b->isKinematic);
    EXPECT_GT(b->transform().position().y, 0) << b->gameObject().name << " above the floor";
    EXPECT_LT(b->transform().position().y, 0.6f) << b->gameObject().name << " has fallen";
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpringChain,
                         ::testing::Values(ChainCase{"Nested", {"Hips", "Hips/Chest", "Hips/Chest/Head"}},
                                           ChainCase{"Flat", {"Hips", "Chest", "Head"}}),
                         [](const auto& info) { return std::string(info.param.root); });

// A dynamic body below a dynamic body moves by its own simulation only, whichever of the two
// joined the world first.
TEST_F(PhysicsTest, DynamicChildOfADynamicBodyKeepsItsOwnMotion) {
  for (bool childFirst : {false, true}) {
    SCOPED_TRACE(childFirst ? "child joined first" : "parent joined first");
    SetUp();
    GameObject* parent = Object("Parent", {0, 0, 0});
    GameObject* child = Object("Child", {0, 0, 3});
    child->transform().SetParent(&parent->transform(), true);
    Rigidbody* rbChild = childFirst ? Body(child) : nullptr;
    Rigidbody* rbParent = Body(parent);
    if (!childFirst) rbChild = Body(child);
    Ball(parent, 0.2f);
    Ball(child, 0.2f);
    rbParent->SetVelocity({0, 0, 2});
    rbParent->SetAngularVelocity({0, 1, 0});
    rbChild->SetVelocity({1, 0, 0});
    Steps(25);  // 0.5 s
    EXPECT_NEAR(parent->transform().position().z, 1, 1e-3f);
    EXPECT_NEAR(child->transform().position().x, 0.5f, 1e-3f);
    EXPECT_NEAR(child->transform().position().z, 3, 1e-3f);
    EXPECT_NEAR(rbChild->velocity().x, 1, 1e-4f);
    TearDown();
  }
  SetUp();  // for the fixture's own TearDown
}

// A ball hung on the world under gravity: a spring the step can carry sags mass * g / spring; a
// far stiffer one (the runner's joints) is held to what stays stable, and still holds within a few
// centimetres instead of sagging like a soft one.
TEST_F(PhysicsTest, SpringSagsByItsStrengthAndAVeryStiffOneStaysStable) {
  struct Case {
    float spring, damper, sagAtLeast, sagAtMost;
  } cases[] = {
      {100, 5, 0.090f, 0.106f},   // 9.81 / 100
      {400, 10, 0.022f, 0.027f},  // 9.81 / 400
      {4000, 40, 0.0f, 0.025f},   // past the stable strength for 1 kg in 0.02 s steps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spring);
    SetUp();
    GameObject* go = Object("Ball", {0, 5, 0});
    Body(go, false, true);
    Ball(go, 0.1f);
    auto* j = go->AddComponent<SpringJoint>();
    j->spring = c.spring;
    j->damper = c.damper;
    Steps(250);
    const float sag = 5 - go->transform().position().y;
    EXPECT_GE(sag, c.sagAtLeast);
    EXPECT_LE(sag, c.sagAtMost);
    EXPECT_LT(go->GetComponent<Rigidbody>()->velocity().Magnitude(), 0.01f) << "at rest, not ringing";
    TearDown();
  }
  SetUp();
}

}  // namespace
}  // namespace engine::test
