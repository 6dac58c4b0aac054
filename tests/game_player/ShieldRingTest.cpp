// The shield ring: built from its colours on the real template, catching bullets through real
// triggers, shed at death.
#include <cmath>
#include <vector>

#include "LevelFixture.h"
#include "engine/assets/SceneLoader.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/player/Shield.h"
#include "game/turrets/Bullet.h"

namespace Dravent::testing {
namespace {

using engine::Vec3;

std::vector<BulletColorRef> Colours(int n) {
  std::vector<BulletColorRef> out;
  for (int i = 0; i < n; ++i) {
    auto c = std::make_shared<BulletColor>();
    c->id = 10 + i;
    c->color = {0.1f * static_cast<float>(i), 0.5f, 1.0f - 0.1f * static_cast<float>(i), 1};
    out.push_back(c);
  }
  return out;
}

// A bullet stand-in: what the ring and the runner look at (tag, collider, body, Bullet).
Bullet* SpawnBullet(engine::Scene& s, Vec3 at, Vec3 velocity, float radius = 0.1f) {
  engine::GameObject* go = s.CreateGameObject("Bullet");
  go->tag = "Bullet";
  go->transform().SetPosition(at);
  go->transform().SetRotation(engine::Quat::LookRotation(velocity.SqrMagnitude() > 0 ? velocity : Vec3::Forward()));
  auto* rb = go->AddComponent<engine::Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity(velocity);
  go->AddComponent<engine::SphereCollider>()->radius = radius;
  auto* b = go->AddComponent<Bullet>();
  b->rb = rb;
  return b;
}

class ShieldRing : public LevelFixture {
 protected:
  void StartWith(int colours, Vec3 holderEuler = {}) {
    Start("Runner.json", [&](engine::Scene&) {
      // The scene gives each ring its own colour list; the tests do the same in code.
      player->playerShields->colors = Colours(colours);
      player->playerShields->transform().GetChild(0)->SetLocalEulerAngles(holderEuler);
    });
  }
  engine::Transform& Ring() { return player->playerShields->transform(); }
};

struct RingCase {
  int colours;
  float holderYaw;
  std::vector<float> yaws;
};

TEST_F(ShieldRing, ShieldsStandAtWholeDegreeStepsInColourOrder) {
  const RingCase cases[] = {
      {1, 0, {0}},
      {3, 0, {0, 120, 240}},
      {7, 0, {0, 51, 102, 153, 204, 255, 306}},  // 360 / 7 rounds down: the last gap is 54
      {4, 30, {30, 120, 210, 300}},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.colours << " colours, holder yaw " << c.holderYaw);
    StartWith(c.colours, {0, c.holderYaw, 0});
    auto& shields = player->playerShields->_shields;
    ASSERT_EQ(shields.size(), static_cast<size_t>(c.colours));
    EXPECT_EQ(Ring().childCount(), c.colours);
    for (int i = 0; i < c.colours; ++i) {
      Shield& s = *shields[static_cast<size_t>(i)];
      const BulletColor& colour = *player->playerShields->colors[static_cast<size_t>(i)];
      EXPECT_NEAR(AngleDiff(s.transform().eulerAngles().y, c.yaws[static_cast<size_t>(i)]), 0.0f, 1e-3f) << i;
      // The shield sits out on the ring in the direction of its yaw (+z turning towards +x).
      const Vec3 out = s.transform().position() - Ring().position();
      const float yaw = c.yaws[static_cast<size_t>(i)] * engine::kDeg2Rad;
      EXPECT_NEAR(out.x, std::sin(yaw) * 1.35f, 1e-3f) << i;
      EXPECT_NEAR(out.z, std::cos(yaw) * 1.35f, 1e-3f) << i;
      EXPECT_EQ(s.gameObject().name, std::to_string(colour.id));
      EXPECT_EQ(s.color.get(), &colour);
      EXPECT_EQ(s.transform().GetChild(0)->gameObject().GetComponent<engine::Renderer>()->drawnMaterial().color,
                colour.color);
    }
    TearDown();
    SetUp();
  }
}

// The shields still on the ring, counted and indexed past the ones lost on the way.
TEST_F(ShieldRing, RemainingShieldsSkipTheOnesLost) {
  StartWith(4);
  PlayerShields& ring = *player->playerShields;
  const std::vector<engine::Handle<Shield>> all = ring._shields;
  scene->Destroy(&all[0]->gameObject());
  scene->Destroy(&all[2]->gameObject());
  EXPECT_EQ(ring.RemainingCount(), 2);
  EXPECT_EQ(ring.Remaining(0), all[1].Get());
  EXPECT_EQ(ring.Remaining(1), all[3].Get());
  EXPECT_EQ(ring.Remaining(2), nullptr);
  EXPECT_EQ(ring.Remaining(-1), nullptr);
}

TEST_F(ShieldRing, CopiesDropTheHolderPitchAndRoll) {
  StartWith(3, {10, 30, 5});
  const Vec3 copy = Ring().GetChild(1)->eulerAngles();
  EXPECT_NEAR(AngleDiff(copy.x, 0), 0.0f, 1e-3f);
  EXPECT_NEAR(AngleDiff(copy.y, 150), 0.0f, 1e-3f);
  EXPECT_NEAR(AngleDiff(copy.z, 0), 0.0f, 1e-3f);
  // The template keeps its own pose.
  EXPECT_NEAR(AngleDiff(Ring().GetChild(0)->eulerAngles().x, 10), 0.0f, 1e-3f);
}

TEST_F(ShieldRing, RingWithoutColoursStaysEmptyInsteadOfDividingByZero) {
  StartWith(0);
  EXPECT_TRUE(player->playerShields->_shields.empty());
  EXPECT_FALSE(Ring().GetChild(0)->gameObject().activeSelf());
  // An uncoloured shield must not catch anything.
  SpawnBullet(*scene, Ring().GetChild(0)->GetChild(0)->position(), {});
  Frame(0.02f);
  EXPECT_EQ(Count<HitData>(), 0);
}

TEST_F(ShieldRing, SceneFilesMustGiveTheRingAColour) {
  RegisterEverything();
  std::string error;
  ASSERT_TRUE(engine::Layers::Load(std::string(DEFLECT_TEST_DATA) + "/layers.json", &error)) << error;
  engine::SceneLoader loader(TestAssetsDir());
  engine::SceneLoadResult r = loader.Load("testdata/scenes/RingWithoutColours.json");
  EXPECT_FALSE(r.scene);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors.front().find("colors"), std::string::npos) << r.errors.front();
  EXPECT_NE(r.errors.front().find("Ring"), std::string::npos) << r.errors.front();
}

TEST_F(ShieldRing, ABulletTouchingTwoShieldsIsTakenOnce) {
  StartWith(7);
  Frame(0.02f);
  // Between the shields at 0 and 51 degrees, large enough to overlap both in the first step.
  const float mid = 25.5f * engine::kDeg2Rad;
  Bullet* bullet = SpawnBullet(*scene, Ring().position() + Vec3{std::sin(mid), 0, std::cos(mid)} * 1.35f, {}, 0.5f);
  Frame(0.02f);
  ASSERT_EQ(Count<HitData>(), 1);
  const int e = world->Filter<engine::ecs::Inc<HitData>>().GetEntities()[0];
  const HitData& hit = world->GetPool<HitData>().Get(e);
  EXPECT_EQ(hit.bullet.Get(), bullet);
  EXPECT_TRUE(hit.shield == player->playerShields->_shields[0] || hit.shield == player->playerShields->_shields[1]);
  EXPECT_EQ(bullet->gameObject().tag, "Untagged");
  Frame(0.02f);
  EXPECT_EQ(Count<HitData>(), 1);
}

TEST_F(ShieldRing, OnlyBulletsAreTaken) {
  StartWith(3);
  Frame(0.02f);
  Bullet* stray = SpawnBullet(*scene, player->playerShields->_shields[0]->transform().position(), {}, 0.3f);
  stray->gameObject().tag = "Untagged";
  Frame(0.02f);
  EXPECT_EQ(Count<HitData>(), 0);

  // Tagged as a bullet but without the Bullet that a hit sends back: left alone, tag and all.
  engine::GameObject* fake = scene->CreateGameObject("Fake");
  fake->tag = "Bullet";
  fake->transform().SetPosition(player->playerShields->_shields[1]->transform().position());
  fake->AddComponent<engine::Rigidbody>()->useGravity = false;
  fake->AddComponent<engine::SphereCollider>()->radius = 0.3f;
  Frame(0.02f);
  EXPECT_EQ(Count<HitData>(), 0);
  EXPECT_EQ(fake->tag, "Bullet");
}

TEST_F(ShieldRing, DieLetsEveryShieldGoAndDragsNoLongerMoveThem) {
  StartWith(3);
  Frame(0.02f);
  std::vector<Vec3> before;
  for (auto& s : player->playerShields->_shields) before.push_back(s->transform().position());
  const Vec3 v{1, 2, 3};
  player->playerShields->Die(v);
  for (size_t i = 0; i < before.size(); ++i) {
    Shield& s = *player->playerShields->_shields[i];
    EXPECT_EQ(s.transform().parent(), nullptr);
    EXPECT_NEAR(Distance(s.transform().position(), before[i]), 0.0f, 1e-4f);
    EXPECT_FALSE(s.rb->isKinematic);
    EXPECT_TRUE(s.rb->useGravity);
    EXPECT_EQ(s.rb->velocity(), v);
    EXPECT_EQ(s.rb->angularVelocity(), v);
    EXPECT_TRUE(s.mCol->enabled());
  }
  for (int i = 0; i < 20; ++i) Frame(0.02f);
  const Vec3 fallen = player->playerShields->_shields[0]->transform().position();
  EXPECT_LT(fallen.y, before[0].y);  // gravity has them now
  const Vec3 pos = player->playerShields->_shields[1]->transform().position();
  Drag(300, 900, 700, 900);
  const Vec3 after = player->playerShields->_shields[1]->transform().position();
  // Still falling, but not carried round by the ring: no sideways swing from the turn.
  EXPECT_LT(std::fabs(after.x - pos.x), 0.5f);
}

}  // namespace
}  // namespace Dravent::testing
