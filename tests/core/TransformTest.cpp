#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "MathExpect.h"
#include "SceneFixture.h"
#include "engine/math/MathUtil.h"

namespace engine {
namespace {

using TransformTest = test::SceneTest;

using test::ExpectNear;
using test::ExpectSameRotation;
// Transforms compose rotations exactly enough for a tighter bound than the math tests use.
constexpr float kRotationTol = 1e-5f;

// The loop applies position and euler (in degrees) through the world setters, but scale through
// the local one.
struct Pose {
  Vec3 position, euler, scale;
};

TEST_F(TransformTest, ReparentingKeepsTheWorldPose) {
  // Parents that move, turn and scale (uniformly when turned, since a turned
  // non-uniform scale shears and has no exact local pose).
  const Pose parents[] = {
      {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {{3, -2, 7}, {0, 90, 0}, {1, 1, 1}},
      {{1, 2, 3}, {30, 45, 60}, {2, 2, 2}},
      {{-5, 0, 1}, {-20, 200, 10}, {0.5f, 0.5f, 0.5f}},
      {{4, 4, 4}, {0, 0, 0}, {2, 3, 4}},
  };
  for (const Pose& pp : parents) {
    SCOPED_TRACE(testing::Message() << "parent at " << pp.position.x << " turned " << pp.euler.y);
    GameObject* grand = scene().CreateGameObject("Grand");
    grand->transform().SetPosition({0, 1, 0});
    grand->transform().SetEulerAngles({0, 15, 0});
    GameObject* parent = scene().CreateGameObject("Parent", &grand->transform());
    parent->transform().SetPosition(pp.position);
    parent->transform().SetEulerAngles(pp.euler);
    parent->transform().SetLocalScale(pp.scale);

    GameObject* child = scene().CreateGameObject("Child");
    Transform& t = child->transform();
    t.SetPosition({2, 5, -1});
    t.SetEulerAngles({10, 20, 30});
    t.SetLocalScale({1, 2, 3});
    Vec3 wp = t.position();
    Quat wr = t.rotation();
    Vec3 ws = t.lossyScale();

    t.SetParent(&parent->transform());
    EXPECT_EQ(t.parent(), &parent->transform());
    ExpectNear(t.position(), wp);
    ExpectSameRotation(t.rotation(), wr, kRotationTol);
    ExpectNear(t.lossyScale(), ws);
    t.SetParent(nullptr);
    ExpectNear(t.localPosition(), wp);
    ExpectSameRotation(t.localRotation(), wr, kRotationTol);
    ExpectNear(t.localScale(), ws);
    scene().Destroy(grand);
    scene().Destroy(child);
    scene().EndFrame();
  }
}

// The world pose is kept between reads; every change on the way to the root must be seen, and the
// value must be what walking the parents gives, to the bit (physics and recorded runs rely on it).
TEST_F(TransformTest, AKeptWorldPoseFollowsEveryChangeAboveIt) {
  GameObject* grand = scene().CreateGameObject("Grand");
  GameObject* parent = scene().CreateGameObject("Parent", &grand->transform());
  GameObject* child = scene().CreateGameObject("Child", &parent->transform());
  GameObject* other = scene().CreateGameObject("Other");
  other->transform().SetPosition({-3, 2, 9});
  other->transform().SetEulerAngles({5, -40, 0});
  Transform& g = grand->transform();
  Transform& p = parent->transform();
  Transform& c = child->transform();
  g.SetLocalPosition({0, 1, 0});
  p.SetLocalPosition({2, 0, 1});
  p.SetLocalEulerAngles({0, 30, 0});
  c.SetLocalPosition({1, 2, 3});
  c.SetLocalEulerAngles({10, 0, 20});
  // What the parents say now, walked by hand.
  const auto walked = [&] {
    Vec3 pos = c.localPosition();
    std::vector<const Transform*> chain{&c};
    for (const Transform* t = c.parent(); t; t = t->parent()) {
      pos = t->localRotation() * Scale(t->localScale(), pos) + t->localPosition();
      chain.push_back(t);
    }
    // Rotations compose from the root down.
    Quat rot = chain.back()->localRotation();
    for (size_t i = chain.size() - 1; i-- > 0;) rot = rot * chain[i]->localRotation();
    return std::pair{pos, rot};
  };
  const auto expectWalked = [&](const char* after) {
    SCOPED_TRACE(after);
    const auto [pos, rot] = walked();
    EXPECT_EQ(c.position(), pos);
    EXPECT_EQ(c.rotation(), rot);
    // A second read, from what was kept, is the same.
    EXPECT_EQ(c.position(), pos);
    EXPECT_EQ(c.rotation(), rot);
  };
  expectWalked("set up");
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"the grandparent moves", [&] { g.SetLocalPosition({4, -1, 2}); }},
      {"the grandparent turns", [&] { g.SetLocalEulerAngles({0, 90, 0}); }},
      {"the grandparent scales", [&] { g.SetLocalScale({2, 2, 2}); }},
      {"the parent turns", [&] { p.SetLocalEulerAngles({45, 0, 10}); }},
      {"the child itself moves", [&] { c.SetLocalPosition({0, -1, 5}); }},
      {"the parent changes parent", [&] { p.SetParent(&other->transform(), false); }},
      {"the new grandparent moves", [&] { other->transform().SetLocalPosition({7, 7, 7}); }},
      {"the parent goes to the root", [&] { p.SetParent(nullptr, false); }},
  };
  for (const auto& [what, change] : changes) {
    (void)c.position();  // kept from before the change
    (void)c.rotation();
    change();
    expectWalked(what);
  }
}

TEST_F(TransformTest, ReparentingWithoutKeepWorldKeepsTheLocalPose) {
  GameObject* parent = scene().CreateGameObject("Parent");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetEulerAngles({0, 90, 0});
  GameObject* child = scene().CreateGameObject("Child");
  child->transform().SetPosition({0, 0, 1});
  child->transform().SetParent(&parent->transform(), false);
  ExpectNear(child->transform().localPosition(), {0, 0, 1});
  // Local forward of a parent turned 90 degrees points along world +x.
  ExpectNear(child->transform().position(), {11, 0, 0});
  ExpectNear(child->transform().forward(), Vec3::Right());
}

TEST_F(TransformTest, PointsRoundTripThroughAChain) {
  GameObject* a = scene().CreateGameObject("A");
  a->transform().SetPosition({1, 2, 3});
  a->transform().SetEulerAngles({10, 70, -30});
  a->transform().SetLocalScale({2, 2, 2});
  GameObject* b = scene().CreateGameObject("B", &a->transform());
  b->transform().SetLocalPosition({0, 1, 0});
  b->transform().SetLocalEulerAngles({0, 0, 45});
  b->transform().SetLocalScale({1, 3, 0.5f});
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, -2, 5}, Vec3{-7, 0.25f, 3}}) {
    Vec3 world = b->transform().TransformPoint(p);
    ExpectNear(b->transform().InverseTransformPoint(world), p, 1e-3f);
  }
  // Setting a world position under a scaled, turned parent puts it there.
  b->transform().SetPosition({5, 5, 5});
  ExpectNear(b->transform().position(), {5, 5, 5});
  b->transform().SetRotation(Quat::Euler(0, 30, 0));
  ExpectSameRotation(b->transform().rotation(), Quat::Euler(0, 30, 0), kRotationTol);
}

TEST_F(TransformTest, LookAtTurnsForwardToThePoint) {
  GameObject* go = scene().CreateGameObject("Eye");
  go->transform().SetPosition({1, 1, 1});
  go->transform().LookAt({4, 5, 1});
  // From (1,1,1) to (4,5,1) the offset is (3,4,0) with length 5, so forward must be (0.6, 0.8, 0).
  ExpectNear(go->transform().forward(), Vec3{3, 4, 0}.Normalized());
  Quat before = go->transform().rotation();
  go->transform().LookAt({1, 1, 1});  // its own position: no direction, no change
  EXPECT_EQ(go->transform().rotation(), before);
}

TEST_F(TransformTest, HierarchyCannotLoopAndSiblingsKeepOrder) {
  GameObject* a = scene().CreateGameObject("A");
  GameObject* b = scene().CreateGameObject("B", &a->transform());
  GameObject* c = scene().CreateGameObject("C", &b->transform());
  a->transform().SetParent(&c->transform());  // would make A its own ancestor
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_TRUE(c->transform().IsChildOf(a->transform()));
  EXPECT_FALSE(a->transform().IsChildOf(c->transform()));

  GameObject* d = scene().CreateGameObject("D", &a->transform());
  EXPECT_EQ(a->transform().Find("D"), &d->transform());
  EXPECT_EQ(a->transform().Find("C"), nullptr);  // only direct children
  EXPECT_EQ(d->transform().GetSiblingIndex(), 1);
  // B takes C along. D moves up from index 1 to 0 under A, while B joins the roots behind A at
  // index 1, which leaves two roots.
  b->transform().SetParent(nullptr);
  EXPECT_EQ(d->transform().GetSiblingIndex(), 0);
  EXPECT_EQ(b->transform().GetSiblingIndex(), 1);
  EXPECT_EQ(scene().roots().size(), 2u);
}

}  // namespace
}  // namespace engine
