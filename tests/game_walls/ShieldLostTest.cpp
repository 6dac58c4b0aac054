// A level played past a small obstacle: the ring that comes out of it one shield short still
// turns and sends bullets back, and the bonus game flies, throws and wins with the shields left.
#include "OutcomeScene.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/RunStats.h"
#include "game/turrets/Bullet.h"
#include "game/screens/PlayerSettings.h"

namespace Dravent {
namespace {

using engine::Vec3;

class ShieldLost : public testing::OutcomeScene {
 protected:
  PlayerShields& ring() const { return *player().playerShields; }
  engine::Transform* Place(int k) { return zone().smallGame->shieldPoses->GetChild(k); }
  // Runs until the obstacle on the road has been taken.
  void RunPastObstacle() {
    engine::Handle<engine::GameObject> obstacle = scene().FindByPath("Obstacle/Trigger");
    ASSERT_TRUE(obstacle);
    StartRun();
    RunUntil([&] { return !obstacle; }, 300);
  }
};

TEST_F(ShieldLost, TheRingTurnsCatchesAndWinsTheBonusGameWithTheShieldsLeft) {
  LoadTest("ObstacleLevel.json");
  ASSERT_EQ(shields().size(), 3u);
  RunPastObstacle();
  EXPECT_FALSE(shields()[0]) << "the front shield ran into the obstacle";
  ASSERT_EQ(ring().RemainingCount(), 2);
  EXPECT_EQ(Services::points, 10);
  EXPECT_EQ(RunStats::Current().bonusPoints, 0) << "a toll on the road is no bonus";
  const int hp = player().hp;

  // A drag still turns the ring.
  const float yaw = ring().transform().eulerAngles().y;
  world().GetPool<InputData>().Add(world().NewEntity()).rotationInput = {60, 0, 0};
  Frame();
  EXPECT_NEAR(std::abs(ring().transform().eulerAngles().y - yaw),
              30 * data().config->inputSensitivity * PlayerSettings::turnScale(), 0.01f);

  // A bullet of a remaining shield's colour is still sent back by it.
  RunStats::Reset();
  Shield& s = *ring().Remaining(1);
  Vec3 out = s.transform().position() - player().transform().position();
  out.y = 0;
  out = out.Normalized();
  const Vec3 from = s.transform().position() + out * 3 + Vec3{0, 0, 0.1f};
  engine::GameObject* b =
      scene().Instantiate(*scene().FindByPath("BulletProto"), from, engine::Quat::LookRotation(out * -1.0f));
  b->GetComponent<Bullet>()->colorId = s.color->id;
  b->SetActive(true);
  b->GetComponent<engine::Rigidbody>()->SetVelocity(out * -25.0f);
  RunUntil([&] { return RunStats::Current().bulletsReturned == 1; }, 30);
  EXPECT_EQ(player().hp, hp);

  // The bonus game: the two shields left fly to the first two places, the aim line shows the
  // last of them, and two taps throw both, last first.
  RunUntil([&] { return Count<FireTag>() == 1; });
  EXPECT_EQ(Bonus().shieldsCount, 2);
  EXPECT_EQ(ring().Remaining(0)->transform().parent(), Place(0));
  EXPECT_EQ(ring().Remaining(1)->transform().parent(), Place(1));
  EXPECT_TRUE(LineShown());
  EXPECT_EQ(player().sgline->startColor, ring().Remaining(1)->color->color);
  for (int k = 1; k >= 0; --k) {
    SCOPED_TRACE(k);
    RunUntil([&] { return input().gameObject().activeSelf(); }, 120);
    Tap();
    RunUntil([&] { return Bonus().shieldsCount == k; }, 60);
    EXPECT_EQ(ring().Remaining(k)->transform().parent(), player().handToTake.Get());
    RunUntil([&] { return !ring().Remaining(k)->rb->isKinematic; }, 60);
  }
  RunUntil([&] { return Shown(data().ui->winMenu); }, 300);
  EXPECT_EQ(RunStats::Current().shieldsThrown, 2);
}

// The last shield of the ring lost on the way: nothing is thrown, and the level is still won.
TEST_F(ShieldLost, ARunnerWithoutShieldsStillWinsAtTheFinish) {
  LoadTest("ObstacleLevel.json", Ring(1));
  RunPastObstacle();
  EXPECT_EQ(ring().RemainingCount(), 0);
  RunUntil([&] { return Count<FireTag>() == 1; });
  EXPECT_EQ(Bonus().shieldsCount, 0);
  EXPECT_FALSE(input().gameObject().activeSelf()) << "no throws to take";
  RunUntil([&] { return Shown(data().ui->winMenu); }, 300);
  EXPECT_EQ(animator().GetInteger("Win"), 1);
  EXPECT_EQ(RunStats::Current().shieldsThrown, 0);
}

}  // namespace
}  // namespace Dravent
