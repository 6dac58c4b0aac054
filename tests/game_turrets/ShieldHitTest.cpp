// What a shield does to a bullet, through the real ring's triggers and the real bullet template.
#include <vector>

#include "TurretFixture.h"
#include "engine/fx/ParticleSystem.h"
#include "game/player/Shield.h"

namespace Dravent::testing {
namespace {

using engine::Vec3;

class ShieldHits : public TurretFixture {
 protected:
  void SetUp() override {
    TurretFixture::SetUp();
    Start();
    turret->Disactivate();  // these tests shoot their own bullets
    // ... and send them back along the course, where the turret would take them.
    turret->transform().SetPosition({60, 0, 12});
  }
  // Steps until the shield step has handled the bullet (it carries "Bullet" again after being
  // untagged by the shield), at most `limit` frames; returns false if it never happened.
  bool UntilHandled(Bullet& b, int limit = 100) {
    const engine::Handle<Bullet> h(&b);
    bool untagged = false;
    for (int i = 0; i < limit && h; ++i) {
      Frame();
      if (!h) return false;
      if (h->gameObject().CompareTag("Untagged")) untagged = true;
      else if (untagged) return true;
    }
    return false;
  }
  std::vector<engine::GameObject*> Roots(const std::string& name) {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* r : scene->roots())
      if (r->name == name && !r->IsDestroyed()) out.push_back(r);
    return out;
  }
};

struct HitCase {
  const char* name;
  Vec3 dir;       // flight direction, towards the front shield (which faces +z)
  Vec3 returned;  // velocity after the hit, for speed 10
};

TEST_F(ShieldHits, AMatchingShieldSendsTheBulletBackMirroredLevelAndFaster) {
  // The front shield faces +z: a bullet is mirrored in the plane z = const and loses its climb.
  const HitCase cases[] = {
      {"head-on", {0, 0, -1}, {0, 0, 12}},
      {"from the side", {0.6f, 0, -0.8f}, {7.2f, 0, 9.6f}},
      {"descending", {0.48f, -0.6f, -0.64f}, {5.76f, 0, 7.68f}},  // only the level part, times 1.2 x 10
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    FaceShield(1);  // blue, the bullets' colour
    Shield& front = FrontShield();
    const Vec3 target = front.transform().position();
    const int returnedBefore = RunStats::Current().bulletsReturned;
    Bullet& b = Shoot(target - c.dir * 3.0f, c.dir, 10, 1);
    const engine::Handle<Bullet> h(&b);
    ASSERT_TRUE(UntilHandled(b));
    EXPECT_NEAR((h->rb->velocity() - c.returned).Magnitude(), 0.0f, 1e-3f);
    EXPECT_EQ(RunStats::Current().bulletsReturned, returnedBefore + 1);
    // The blue burst stands loose where the bullet was, and removes itself once played out.
    std::vector<engine::GameObject*> bursts = Roots("ShieldBurstBlue");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_LT((bursts[0]->transform().position() - target).Magnitude(), 1.5f);
    EXPECT_EQ(bursts[0]->GetComponent<engine::ParticleSystem>()->startColor, front.color->color);
    EXPECT_TRUE(bursts[0]->GetComponent<engine::ParticleSystem>()->isPlaying());
    Frames(75);  // 1.5 s
    EXPECT_TRUE(Roots("ShieldBurstBlue").empty());
    // The bullet has flown away from the runner and is gone two seconds after the hit.
    Frames(20);  // 1.9 s
    EXPECT_TRUE(h);
    Frames(10);  // 2.1 s
    EXPECT_FALSE(h);
  }
}

// The burst marks where the bullet met the shield, not the shield's middle: a bullet that comes in
// off-centre shows its burst off-centre.
TEST_F(ShieldHits, TheBurstStandsWhereTheBulletWasNotAtTheShieldsMiddle) {
  FaceShield(1);
  const Vec3 centre = FrontShield().transform().position();
  const Vec3 aim = centre + Vec3{0.35f, 0.3f, 0};
  Bullet& b = Shoot(aim + Vec3{0, 0, 3}, {0, 0, -1}, 10, 1);
  ASSERT_TRUE(UntilHandled(b));
  const std::vector<engine::GameObject*> bursts = Roots("ShieldBurstBlue");
  ASSERT_EQ(bursts.size(), 1u);
  const Vec3 at = bursts[0]->transform().position();
  EXPECT_NEAR(at.x, aim.x, 0.02f);
  EXPECT_NEAR(at.y, aim.y, 0.02f);
  EXPECT_NEAR(at.z, centre.z, 0.6f) << "at the shield's face";
}

TEST_F(ShieldHits, AReturnSoundsOnceAndABulletOfAnotherColourSoundsTheHitOnTheRunner) {
  Services::sound.Reset();
  FaceShield(1);  // blue, the bullet's colour
  Bullet& back = Shoot(FrontShield().transform().position() + Vec3{0, 0, 3}, {0, 0, -1}, 10, 1);
  const engine::Handle<Bullet> h(&back);
  ASSERT_TRUE(UntilHandled(back));
  EXPECT_EQ(Services::sound.count(SoundId::Return), 1);
  Frames(110);  // until the returned bullet is gone: it sounds no more on its way
  ASSERT_FALSE(h);
  EXPECT_EQ(Services::sound.count(SoundId::Return), 1);
  EXPECT_EQ(Services::sound.count(SoundId::HitRunner), 0);

  FaceShield(0);  // red in front of a blue bullet: it passes and reaches the runner
  const engine::Handle<Bullet> miss(&Shoot(FrontShield().transform().position() + Vec3{0, 0, 3}, {0, 0, -1}, 10, 1));
  for (int i = 0; i < 60 && miss; ++i) Frame();
  ASSERT_FALSE(miss);
  EXPECT_EQ(Services::sound.count(SoundId::Return), 1);
  EXPECT_EQ(Services::sound.count(SoundId::HitRunner), 1);
  EXPECT_EQ(Services::sound.count(SoundId::Shot), 0) << "the test's own bullets leave no turret";
}

TEST_F(ShieldHits, ABulletAlreadySentBackIsMirroredAgainAboutItsFiringDirection) {
  Services::sound.Reset();
  const int returnedBefore = RunStats::Current().bulletsReturned;
  FaceShield(1);
  Shield& front = FrontShield();
  Bullet& b = Shoot(front.transform().position() + Vec3{0, 0, 3}, {0, 0, -1}, 10, 1);
  const engine::Handle<Bullet> h(&b);
  ASSERT_TRUE(UntilHandled(b));
  Frames(5);  // out of that shield's volume
  // A shield of its colour ahead of it again (the same one, taken off the ring), facing -z.
  Shield& other = front;
  other.transform().SetParent(nullptr);
  other.transform().SetPositionAndRotation(h->transform().position() + Vec3{0, 0, 2}, engine::Quat::Euler(0, 180, 0));
  ASSERT_TRUE(UntilHandled(b));
  // Its forward axis is still the firing direction (-z): mirrored about +-z it points +z again,
  // at 1.2 times the speed it had (12).
  EXPECT_NEAR((h->rb->velocity() - Vec3{0, 0, 14.4f}).Magnitude(), 0.0f, 1e-3f);
  // One bullet sent back, however often: counted once, and heard once.
  EXPECT_EQ(RunStats::Current().bulletsReturned, returnedBefore + 1);
  EXPECT_EQ(Services::sound.count(SoundId::Return), 1);
}

TEST_F(ShieldHits, AnotherColourPassesUntouchedAndThenCostsAHitPoint) {
  FaceShield(0);  // red in front of a blue bullet
  const int hp = player->hp;
  Bullet& b = Shoot(FrontShield().transform().position() + Vec3{0, 0, 3}, {0, 0, -1}, 10, 1);
  const engine::Handle<Bullet> h(&b);
  bool handled = false;
  for (int i = 0; i < 60 && h; ++i) {
    Frame();
    if (h && h->gameObject().CompareTag("Untagged")) {
      Frame();  // handled at the next physics step
      ASSERT_TRUE(h);
      EXPECT_TRUE(h->gameObject().CompareTag("Bullet"));
      EXPECT_NEAR((h->rb->velocity() - Vec3{0, 0, -10}).Magnitude(), 0.0f, 1e-3f);
      handled = true;
    }
  }
  EXPECT_TRUE(handled);
  EXPECT_FALSE(h) << "the runner's trigger takes it";
  EXPECT_EQ(player->hp, hp - 1);
  EXPECT_EQ(RunStats::Current().bulletsReturned, 0);
  EXPECT_TRUE(Roots("ShieldBurstBlue").empty() && Roots("ShieldBurstRed").empty());
}

TEST_F(ShieldHits, AShieldDestroyedBeforeTheHitIsHandledLetsTheBulletPass) {
  FaceShield(1);
  Shield& front = FrontShield();
  const engine::Handle<Shield> shield(&front);
  const int hp = player->hp;
  Bullet& b = Shoot(front.transform().position() + Vec3{0, 0, 3}, {0, 0, -1}, 10, 1);
  const engine::Handle<Bullet> h(&b);
  for (int i = 0; i < 60 && h && !h->gameObject().CompareTag("Untagged"); ++i) Frame();
  ASSERT_TRUE(h);
  ASSERT_EQ(Count<HitData>(), 1);
  scene->Destroy(&front.gameObject());  // between the contact and the next physics step
  ASSERT_FALSE(shield);
  Frame();
  EXPECT_EQ(Count<HitData>(), 0);
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->gameObject().CompareTag("Bullet"));
  EXPECT_NEAR((h->rb->velocity() - Vec3{0, 0, -10}).Magnitude(), 0.0f, 1e-3f);
  Frames(30);
  EXPECT_FALSE(h);
  EXPECT_EQ(player->hp, hp - 1);
}

TEST_F(ShieldHits, AHitWhoseBulletIsGoneIsDropped) {
  FaceShield(1);
  Bullet& b = Shoot(FrontShield().transform().position() + Vec3{0, 0, 3}, {0, 0, -1}, 10, 1);
  const engine::Handle<Bullet> h(&b);
  for (int i = 0; i < 60 && h && !h->gameObject().CompareTag("Untagged"); ++i) Frame();
  ASSERT_EQ(Count<HitData>(), 1);
  scene->Destroy(&h->gameObject());
  Frame();
  EXPECT_EQ(Count<HitData>(), 0);
  EXPECT_EQ(Count<Timer<DestroyData>>(), 0);
  EXPECT_EQ(RunStats::Current().bulletsReturned, 0);
}

TEST_F(ShieldHits, BulletsFlyThroughEachOtherHeadOn) {
  // A returned bullet meets the next one of the burst on the same line; neither may knock the other.
  Bullet& a = Shoot({5, 1, 0}, {0, 0, 1}, 10, 1);
  Bullet& b = Shoot({5, 1, 6}, {0, 0, -1}, 10, 1);
  const engine::Handle<Bullet> ha(&a), hb(&b);
  Frames(40);
  ASSERT_TRUE(ha && hb);
  EXPECT_NEAR((ha->rb->velocity() - Vec3{0, 0, 10}).Magnitude(), 0.0f, 1e-3f);
  EXPECT_NEAR((hb->rb->velocity() - Vec3{0, 0, -10}).Magnitude(), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace Dravent::testing
