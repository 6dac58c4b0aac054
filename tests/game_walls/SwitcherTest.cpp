// The break triggers on the real templates: which collider arms or disarms them, what a bullet
// or a shield releases, the points, the burst and the text of the small obstacle, and the shield
// that it takes.
#include <algorithm>

#include "WallFixture.h"
#include "engine/anim/Animator.h"
#include "engine/fx/ParticleSystem.h"
#include "game/player/PlayerShields.h"
#include "game/player/Shield.h"
#include "game/walls/KinematicSwitcher.h"
#include "game/walls/KinematicSwitcherSmall.h"

namespace Dravent::testing {
namespace {

class Switches : public WallFixture {
 protected:
  void SetUp() override {
    WallFixture::SetUp();
    sceneFile = "Switches.json";
  }

  std::vector<WallPiece*> Pieces(const std::vector<engine::Handle<WallPiece>>& rbs) {
    std::vector<WallPiece*> out;
    for (const auto& p : rbs) out.push_back(p.Get());
    return out;
  }
  int Released(const std::vector<WallPiece*>& pieces) {
    int n = 0;
    for (WallPiece* p : pieces) n += Has<WallPiece, ActiveTag>(*p);
    return n;
  }
  int Blasted(const std::vector<WallPiece*>& pieces) {
    int n = 0;
    for (WallPiece* p : pieces) n += Has<WallPiece, ExplosionTag>(*p);
    return n;
  }
  PlayerShields& ring() { return *data.scene->player->playerShields; }
  // Walks the runner along +z from 3 units before `z` at `x` until done() or 4 units past.
  bool WalkTo(float x, float z, const std::function<bool()>& done) {
    engine::Transform& runner = data.scene->player->transform();
    for (float at = z - 3.5f; at < z + 1; at += 0.1f) {
      runner.SetPosition({x, 0, at});
      Frame();
      if (done()) return true;
    }
    return false;
  }
  // A bullet across the course along -x at height y and depth z, starting right of x.
  engine::Handle<engine::GameObject> FireAcross(float x, float y, float z) {
    return Fire({x + 4, y, z}, {-25, 0, 0});
  }
};

TEST_F(Switches, ABulletReleasesTheGateOnceAndFliesOn) {
  Start();
  engine::Handle<engine::GameObject> switchObject = &Object("Gate/Switch");
  KinematicSwitcher& sw = *switchObject->GetComponent<KinematicSwitcher>();
  const std::vector<WallPiece*> bars = Pieces(sw.rbs);
  const Vec3 at = switchObject->transform().position();

  auto bullet = FireAcross(at.x, at.y, at.z);
  ASSERT_TRUE(StepUntil([&] { return !switchObject; }, 30)) << "the switcher removes itself";
  EXPECT_EQ(Released(bars), 7);
  EXPECT_EQ(Blasted(bars), 0) << "released pieces drop out; they are not blown away";
  ASSERT_TRUE(bullet) << "the bullet is not taken";
  EXPECT_LT(bullet->GetComponent<engine::Rigidbody>()->velocity().x, -20.0f);
  Frame(10);
  ASSERT_TRUE(bullet);
  EXPECT_LT(bullet->transform().position().x, at.x - 1) << "the bullet flew on through the volume";
  for (WallPiece* bar : bars) {
    EXPECT_FALSE(bar->gameObject().GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_LT(bar->transform().position().y, 1.5f) << "the gate falls";
  }
  EXPECT_EQ(Services::points, 0);
  EXPECT_TRUE(WallAt("Gate").isCount) << "the gate was not broken by hits";
}

// A collider that is not a bullet reaching the switch first disarms it for good: the gate stays,
// the switch stays, and later bullets release nothing.
TEST_F(Switches, AShieldFirstDisarmsTheSwitchForGood) {
  Start();
  engine::Handle<engine::GameObject> switchObject = &Object("OpenGate/Switch");
  KinematicSwitcher& sw = *switchObject->GetComponent<KinematicSwitcher>();
  const std::vector<WallPiece*> bars = Pieces(sw.rbs);
  const Vec3 at = switchObject->transform().position();
  ASSERT_TRUE(WalkTo(at.x, at.z - 1.35f, [&] { return !sw.active; }));
  data.scene->player->transform().SetPosition({at.x, 0, at.z - 8});
  Frame(3);

  auto bullet = FireAcross(at.x, at.y, at.z);
  Frame(20);
  EXPECT_TRUE(switchObject) << "a disarmed switch stays where it is";
  EXPECT_EQ(Released(bars), 0);
  EXPECT_TRUE(bullet);
  for (WallPiece* bar : bars) EXPECT_TRUE(bar->gameObject().GetComponent<engine::Rigidbody>()->isKinematic);
}

TEST_F(Switches, ABulletFirstDisarmsTheObstacleAndAShieldLaterKeepsItself) {
  Start();
  engine::Handle<engine::GameObject> trigger = &Object("OpenObstacle/Trigger");
  KinematicSwitcherSmall& obstacle = *trigger->GetComponent<KinematicSwitcherSmall>();
  const std::vector<WallPiece*> pieces = Pieces(obstacle.rbs);
  const Vec3 at = trigger->transform().position();

  // Over the low block, through the volume.
  auto bullet = FireAcross(at.x, 1.0f, at.z);
  ASSERT_TRUE(StepUntil([&] { return !obstacle.active; }, 30));
  EXPECT_TRUE(bullet);

  const int shieldsBefore = ring().RemainingCount();
  engine::Handle<engine::ParticleSystem> fx = obstacle.fx;
  WalkTo(at.x, at.z - 1.4f, [] { return false; });
  EXPECT_TRUE(trigger);
  EXPECT_EQ(ring().RemainingCount(), shieldsBefore) << "the shield keeps itself";
  EXPECT_EQ(Services::points, 0);
  EXPECT_EQ(Released(pieces), 0);
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_FALSE(obstacle.text->gameObject().activeSelf());
}

TEST_F(Switches, AShieldTakesTheObstacleAndIsLostWithIt) {
  Start();
  engine::Handle<engine::GameObject> trigger = &Object("Obstacle/Trigger");
  KinematicSwitcherSmall& obstacle = *trigger->GetComponent<KinematicSwitcherSmall>();
  const std::vector<WallPiece*> pieces = Pieces(obstacle.rbs);
  engine::Handle<engine::ParticleSystem> fx = obstacle.fx;
  engine::Handle<engine::Animator> text = obstacle.text;
  const Vec3 at = trigger->transform().position();

  // The shield nearest the obstacle as the runner comes up is the one that touches it.
  std::vector<engine::Handle<Shield>> before = ring()._shields;
  ASSERT_EQ(before.size(), 3u);
  Vec3 touchedAt;
  engine::Color touchedColour;
  size_t front = 0;
  ASSERT_TRUE(WalkTo(at.x, at.z, [&] {
    if (trigger) {
      for (size_t i = 0; i < before.size(); ++i)
        if (before[i]->transform().position().z > before[front]->transform().position().z) front = i;
      touchedAt = before[front]->transform().position();
      touchedColour = before[front]->color->color;
    }
    return !trigger;
  }));

  // Exactly the shield that touched it is gone.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(static_cast<bool>(before[i]), i != front) << i;
  EXPECT_EQ(ring().RemainingCount(), 2);
  int gone = 0;
  for (auto& s : ring()._shields) gone += !s;
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(Services::points, 10) << "the default points";

  // The burst, in the shield's colour, where the shield was.
  ASSERT_TRUE(fx);
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_EQ(fx->startColor, touchedColour);
  EXPECT_LT((fx->transform().position() - touchedAt).Magnitude(), 0.2f);

  // The text plays its fade on an object of its own, and goes a second later.
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->gameObject().activeInHierarchy());
  EXPECT_EQ(text->currentStateName(), "Fade");
  ASSERT_NE(text->transform().parent(), nullptr);
  EXPECT_NE(text->transform().parent()->gameObject().name.find("Points"), std::string::npos);

  // Released, not blasted; only the pieces with startVelocity are pushed.
  EXPECT_EQ(Released(pieces), 4);
  EXPECT_EQ(Blasted(pieces), 0);
  Frame();
  for (WallPiece* p : pieces) {
    SCOPED_TRACE(p->gameObject().name);
    const Vec3 v = p->gameObject().GetComponent<engine::Rigidbody>()->velocity();
    const float sideways = std::sqrt(v.x * v.x + v.z * v.z);
    if (p->startVelocity) EXPECT_GT(sideways, 0.5f);
    else EXPECT_LT(sideways, 0.05f);
    EXPECT_NE(p->gameObject().tag, "Wall") << "near the runner a released piece stops killing at once";
  }

  int frames = 1;
  while (text && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_NEAR(frames * kDt, 1.0f, 2 * kDt) << "the text goes a second after the take";
}

}  // namespace
}  // namespace Dravent::testing
