// Bird flocks on the real templates: fade-in, the springs they hang by, take-off when the runner
// enters the anchor's trigger, and their end three seconds later, with real physics and animation.
#include <string>
#include <vector>

#include "SceneryFixture.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Renderer.h"
#include "game/scenery/Bird.h"
#include "game/scenery/BirdsAnchor.h"

namespace Dravent::testing {
namespace {

class Birds : public SceneryFixture {
 protected:
  BirdsAnchor& flock() { return *anchor->GetComponent<BirdsAnchor>(); }
  std::vector<Bird*> birds() {
    std::vector<Bird*> out;
    for (auto& b : flock().birds) out.push_back(b.Get());
    return out;
  }
  // Every renderer of the bird: body, head, beak, tail and both wings.
  static std::vector<engine::Renderer*> Parts(Bird& b) {
    return b.gameObject().GetComponentsInChildren<engine::Renderer>(true);
  }
  // A solid, untagged body pushed into the flock's trigger.
  void Intruder() {
    engine::GameObject* crate = scene->CreateGameObject("Crate");
    crate->transform().SetPosition({0, 0.5f, 20});
    crate->AddComponent<engine::Rigidbody>()->isKinematic = true;
    crate->AddComponent<engine::BoxCollider>();
  }
  void StartFlock(const std::function<void(engine::Scene&)>& edit = [](engine::Scene&) {}) {
    Start(edit);
    anchor = &Object("Flock");
    Frame();
  }

  engine::Handle<engine::GameObject> anchor;
};

TEST_F(Birds, AtTheStartEachBirdHangsIdleOnItsSpringWithABonusByIndex) {
  StartFlock();
  const std::vector<Bird*> flockBirds = birds();
  ASSERT_EQ(flockBirds.size(), 4u);
  auto* body = anchor->GetComponent<engine::Rigidbody>();
  for (size_t i = 0; i < flockBirds.size(); ++i) {
    SCOPED_TRACE(i);
    Bird& b = *flockBirds[i];
    EXPECT_EQ(b._rand, 2.0f * static_cast<float>(i));
    EXPECT_EQ(b.joint->spring, 6 + 2.0f * static_cast<float>(i));  // authored 6, plus 0, 2, 4, 6
    EXPECT_EQ(b.joint->connectedBody.Get(), body);
    EXPECT_TRUE(b.rb->isKinematic);
    EXPECT_EQ(b.animator->GetInteger("Up"), 0);
    EXPECT_EQ(b.animator->currentStateName(), "Idle");
    EXPECT_GE(b.animator->speed, 1.5f);
    EXPECT_LE(b.animator->speed, 1.6f);
    // Out of the anchor's tree, so the anchor moves them only through the springs.
    EXPECT_FALSE(b.transform().IsChildOf(anchor->transform()));
  }
  EXPECT_TRUE(flock().active);
  EXPECT_FALSE(flock().myEvent);
  EXPECT_GE(flock().rand, -20);
  EXPECT_LT(flock().rand, 20);
}

TEST_F(Birds, BirdsFadeInOverTwoSecondsWithShadowsFromTheFirstAndEndOpaque) {
  StartFlock();
  Bird& b = *birds()[0];
  // The first frame writes alpha 0 on every part: nothing shows before the fade begins.
  for (engine::Renderer* r : Parts(b)) {
    EXPECT_EQ(r->drawnMaterial().color.a, 0.0f);
    EXPECT_FALSE(r->castShadows);
  }
  Frame(49);  // one second in
  EXPECT_NEAR(b._renderer->drawnMaterial().color.a, 0.49f, 1e-4f);
  EXPECT_FALSE(b._renderer->castShadows);
  Frame();
  EXPECT_TRUE(b._renderer->castShadows);
  Frame(60);
  EXPECT_EQ(b.visibility, 1.0f);
  for (engine::Renderer* r : Parts(b)) {
    EXPECT_EQ(r->drawnMaterial().color.a, 1.0f);
    EXPECT_FALSE(r->drawnMaterial().transparent());
    EXPECT_TRUE(r->castShadows);
  }
}

TEST_F(Birds, OnlyTheRunnerStartlesTheFlockAndOnlyOnce) {
  StartFlock();
  Intruder();
  Frame(5);
  EXPECT_TRUE(flock().active);
  EXPECT_FALSE(flock().myEvent);
  EXPECT_TRUE(birds()[0]->rb->isKinematic);

  runner().SetPosition({0, 0, 20});
  Frame();
  ASSERT_FALSE(flock().active);
  ASSERT_TRUE(flock().myEvent);
  for (Bird* b : birds()) {
    EXPECT_FALSE(b->rb->isKinematic);
    EXPECT_EQ(b->animator->GetInteger("Up"), 1);
    EXPECT_EQ(b->animator->GetInteger("Forward"), 0);
    EXPECT_EQ(b->animator->currentStateName(), "Fly");
  }
  // Out and in again: the flight goes on, it does not start over.
  Frame(10);
  runner().SetPosition({0, 0, 0});
  Frame(5);
  const float t = flock().t;
  runner().SetPosition({0, 0, 20});
  Frame();
  EXPECT_GT(flock().t, t);
  // Nor does a second touch by the runner start it over.
  const float later = flock().t;
  const Vec3 at = anchor->transform().position();
  flock().OnTriggerEnter(*runner().gameObject().GetComponent<engine::Collider>());
  Frame();
  EXPECT_GT(flock().t, later);
  EXPECT_GE(anchor->transform().position().y, at.y);
}

TEST_F(Birds, TheAnchorFliesUpAndAwayAndTheFlockIsGoneThreeSecondsLater) {
  StartFlock();
  std::vector<engine::Handle<engine::GameObject>> objects;
  std::vector<float> startY;
  for (Bird* b : birds()) {
    objects.emplace_back(&b->gameObject());
    startY.push_back(b->transform().position().y);
  }
  flock().rand = 5;
  runner().SetPosition({0, 0, 20});
  Frame();
  ASSERT_FALSE(flock().active);
  // From (-6, 0.3, 20): x and z doubled plus the shift, y up by the height.
  EXPECT_EQ(flock().a, (Vec3{-6, 0.3f, 20}));
  EXPECT_FLOAT_EQ(flock().b.x, -7);
  EXPECT_FLOAT_EQ(flock().b.y, 20.3f);
  EXPECT_FLOAT_EQ(flock().b.z, 45);

  Frame(99);  // two seconds after take-off
  ASSERT_TRUE(anchor);
  EXPECT_NEAR(flock().t, 0.6f, 0.01f);
  EXPECT_NEAR(anchor->transform().position().y, 0.3f + 20 * 0.59f, 0.3f);
  // The springs drag the birds after it.
  for (size_t i = 0; i < objects.size(); ++i) EXPECT_GT(objects[i]->transform().position().y, startY[i] + 3);

  Frame(49);  // just short of three seconds
  EXPECT_TRUE(anchor);
  for (auto& o : objects) EXPECT_TRUE(o);
  Frame(2);
  EXPECT_FALSE(anchor);
  for (auto& o : objects) EXPECT_FALSE(o);
}

TEST_F(Birds, ABirdGoneBeforeTheStartIsRebuiltFromTheTemplateAtTheFlock) {
  StartFlock([](engine::Scene& s) { s.Destroy(s.FindByPath("Flock/Bird2")); });
  Bird* b = flock().birds[1].Get();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->gameObject().name, "Bird");
  EXPECT_EQ(flock().birdsPoses[1], (Vec3{-6, 0.3f, 20}));
  EXPECT_EQ(b->transform().position(), (Vec3{-6, 0.3f, 20}));
  EXPECT_EQ(b->joint->spring, 6 + 2.0f);
  EXPECT_TRUE(b->rb->isKinematic);
  // The others keep their own places.
  EXPECT_NE(flock().birdsPoses[0], flock().birdsPoses[1]);
}

}  // namespace
}  // namespace Dravent::testing
