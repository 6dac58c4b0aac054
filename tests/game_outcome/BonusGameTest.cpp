// The bonus game: the shields' flight to their places, the throws driven by the runner's throwing
// animation and its two events, the aim line, and the final animation with the win screen.
#include <algorithm>
#include <cmath>
#include <vector>

#include "OutcomeScene.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/frame/RunStats.h"
#include "game/scenery/MoveAB.h"
#include "game/walls/KinematicSwitcherSmall.h"
#include "game/walls/WallPiece.h"

namespace Dravent {
namespace {

using engine::Vec3;

class BonusGameTest : public testing::OutcomeScene {
 protected:
  engine::Transform* Place(int k) { return zone().smallGame->shieldPoses->GetChild(k); }
  // A shield in the hand is still kinematic, so this turns true at the release and not at the
  // take.
  bool Thrown(int k) { return !shields()[static_cast<size_t>(k)]->rb->isKinematic; }
  engine::Color LineColour() const { return player().sgline->startColor; }
  engine::Color ColourOf(int k) { return shields()[static_cast<size_t>(k)]->color->color; }

  // The bonus area's targets, left to right, while they are there.
  std::vector<KinematicSwitcherSmall*> Targets() const {
    return zone().targets->gameObject().GetComponentsInChildren<KinematicSwitcherSmall>();
  }
  // Stops the targets' sliding and puts target k (or, for -1, a gap beside the row) in the line
  // of the shield just thrown.
  void LineUp(int k, float throwX) {
    MoveAB& row = *zone().targets->gameObject().GetComponentInChildren<MoveAB>();
    row.SetEnabled(false);
    const float x = k < 0 ? Targets().front()->transform().position().x - 3
                          : Targets()[static_cast<size_t>(k)]->transform().position().x;
    row.transform().SetPosition(row.transform().position() + Vec3{throwX - x, 0, 0});
  }
  // Taps once and waits for the throw; returns the thrown shield's x.
  float ThrowNext(int k) {
    RunUntil([&] { return input().gameObject().activeSelf() && !animator().GetBool("Drop"); }, 120);
    Tap();
    RunUntil([&] { return Thrown(k); }, 120);
    return shields()[static_cast<size_t>(k)]->transform().position().x;
  }
};

TEST_F(BonusGameTest, ShieldsFlyInRingOrderAndTheFirePhaseBeginsInTheFrameOfTheLastArrival) {
  LoadTest("Outcome.json", Ring(4));
  StartRun();
  RunUntil([&] { return Count<BonusGameData>() == 1; });
  const float speedAtFinish = animator().speed;
  std::vector<Vec3> onRing;
  std::vector<int> left(4, -1), arrived(4, -1);
  int fireFrame = -1, hintShown = -1;
  for (int f = 1; f <= 120 && fireFrame < 0; ++f) {
    Frame();
    if (hintShown < 0 && data().ui->miniGameMenu->_canvas->alpha >= 0.95f) hintShown = f;
    // The runner still moved in the start frame, before the run stopped; the ring stands from here.
    if (f == 1)
      for (const auto& s : shields()) onRing.push_back(s->transform().position());
    if (f == 1) {
      EXPECT_EQ(Count<RunTag>(), 0);
      EXPECT_EQ(Count<InputInfoData>(), 0) << "drags no longer turn the ring";
      EXPECT_EQ(animator().GetInteger("Run"), 0);
      EXPECT_FLOAT_EQ(animator().speed, speedAtFinish / 1.5f);
      EXPECT_FALSE(player().gameObject().GetComponent<engine::CapsuleCollider>()->enabled());
      EXPECT_TRUE(Shown(data().ui->miniGameMenu));
    }
    for (int k = 0; k < 4; ++k) {
      const engine::Transform& s = shields()[static_cast<size_t>(k)]->transform();
      if (f > 1 && left[k] < 0 && (s.position() - onRing[static_cast<size_t>(k)]).Magnitude() > 1e-4f) left[k] = f;
      if (arrived[k] < 0 && s.parent() == Place(k)) {
        arrived[k] = f;
        // Turned on the way from its turn on the ring to its place's, and there on arrival.
        EXPECT_GT(std::abs(engine::Dot(s.rotation(), Place(k)->rotation())), 0.995f) << "shield " << k;
      }
    }
    if (Count<FireTag>() == 1) fireFrame = f;
    if (arrived[3] < 0) {
      EXPECT_EQ(Count<FireTag>(), 0) << "frame " << f;
    }
  }
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // Each shield waits 0.1 s longer than the one before, then flies for 0.5 s.
    EXPECT_NEAR((left[k] - left[0]) * kDt, 0.1f * k, 1.5f * kDt);
    EXPECT_NEAR((arrived[k] - left[k]) * kDt, 0.5f, 1.5f * kDt);
    EXPECT_LT((shields()[static_cast<size_t>(k)]->transform().position() - Place(k)->position()).Magnitude(), 0.6f);
  }
  EXPECT_EQ(left[0], 2) << "the first shield moves one frame after the start";
  // The tap hint fades in over half a second from the start.
  EXPECT_NEAR((hintShown - 1) * kDt, 0.5f, 2 * kDt);
  EXPECT_EQ(fireFrame, arrived[3]);
  EXPECT_TRUE(input().gameObject().activeSelf());
  EXPECT_TRUE(LineShown());
  EXPECT_EQ(LineColour(), ColourOf(3)) << "the line shows the shield thrown first";
}

TEST_F(BonusGameTest, TapsThrowFromTheLastShieldToTheFirstAndIgnorePressesDuringAThrow) {
  LoadTest("Outcome.json", Ring(3));
  RunToFirePhase();
  RunStats::Reset();
  EXPECT_EQ(LineColour(), ColourOf(2));

  // A release event before any take must not throw a shield off its place.
  world().GetPool<DropTag>().Add(world().NewEntity());
  Frame();
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(Thrown(k)) << k;

  for (int throwN = 0; throwN < 3; ++throwN) {
    const int k = 2 - throwN;
    SCOPED_TRACE(k);
    Tap();
    EXPECT_TRUE(animator().GetBool("Drop"));
    EXPECT_FALSE(Shown(data().ui->miniGameMenu));
    RunUntil([&] { return Bonus().shieldsCount == k; }, 60);
    const long takenAt = engine::Time::frameCount;
    EXPECT_EQ(shields()[static_cast<size_t>(k)]->transform().parent(), player().handToTake.Get());
    EXPECT_FALSE(LineShown());
    EXPECT_FALSE(input().gameObject().activeSelf());
    // Presses while the throw runs are used up without effect.
    world().GetPool<RotateShieldsData>().Add(world().NewEntity());
    world().GetPool<RotateShieldsData>().Add(world().NewEntity());
    RunUntil([&] { return Thrown(k); }, 60);
    Frame();
    EXPECT_EQ(Count<RotateShieldsData>(), 0);
    EXPECT_EQ(Bonus().shieldsCount, k) << "only one take per throw";
    const Shield& s = *shields()[static_cast<size_t>(k)];
    EXPECT_EQ(s.transform().parent(), nullptr);
    EXPECT_EQ(s.gameObject().layer(), 13);
    EXPECT_FALSE(s.col->enabled());
    EXPECT_TRUE(s.mCol->enabled());
    EXPECT_FALSE(s.transform().GetChild(1)->gameObject().activeSelf());
    EXPECT_GT(s.rb->velocity().z, 20.0f);
    EXPECT_LT(std::abs(s.rb->velocity().y), 3.0f) << "no gravity";
    EXPECT_FALSE(animator().GetBool("Drop"));
    for (int j = 0; j < k; ++j) EXPECT_FALSE(Thrown(j)) << "shield " << j << " still waits";
    if (k > 0) {
      RunUntil([&] { return LineShown(); }, 60);
      // Line and input return 0.8 s after the take; the timer's payload is read a frame later.
      const float back = static_cast<float>(engine::Time::frameCount - takenAt) * kDt;
      EXPECT_GE(back, 0.8f - 1e-4f);
      EXPECT_LE(back, 0.8f + 3 * kDt);
      EXPECT_EQ(LineColour(), ColourOf(k - 1));
      EXPECT_TRUE(input().gameObject().activeSelf());
    }
  }
  EXPECT_EQ(RunStats::Current().shieldsThrown, 3);
  Frames(30);
  EXPECT_FALSE(LineShown());
  EXPECT_FALSE(input().gameObject().activeSelf()) << "input stays off after the last take";
  EXPECT_NE(DescribeRun(0).find("\"shields_thrown\": 3, "), std::string::npos);
}

// A finger that steered the ring into the finish and is still down when the fire phase begins is
// not a tap: nothing is thrown until the player lifts it and taps.
TEST_F(BonusGameTest, AFingerStillDownAtTheFirePhaseThrowsNothing) {
  LoadTest("Outcome.json", Ring(2));
  StartRun();
  Frame([] { engine::Input::OnPointerDown(540, 1500); });
  ASSERT_EQ(Count<RotateShieldsData>(), 1);
  RunUntil([&] { return Count<FireTag>() == 1; });
  for (int f = 0; f < 60; ++f) {
    Frame();
    ASSERT_FALSE(animator().GetBool("Drop")) << "a throw began " << f << " frames into the fire phase";
  }
  EXPECT_EQ(Bonus().shieldsCount, 2);
  Frame([] { engine::Input::OnPointerUp(540, 1500); });
  Tap();
  EXPECT_TRUE(animator().GetBool("Drop")) << "the first real tap throws";
}

// The throw leaves the hand along the course at the push's speed, whatever the hand was doing:
// a shield that kept the velocity it had while carried would drift across the targets.
TEST_F(BonusGameTest, AThrownShieldFliesStraightAlongTheCourseAtThePushsSpeed) {
  LoadTest("Outcome.json", Ring(3));
  RunToFirePhase();
  for (int k = 2; k >= 0; --k) {
    SCOPED_TRACE(k);
    RunUntil([&] { return input().gameObject().activeSelf() && !animator().GetBool("Drop"); }, 120);
    Tap();
    RunUntil([&] { return Thrown(k); }, 120);
    const Shield& s = *shields()[static_cast<size_t>(k)];
    const engine::Handle<Shield> flying(shields()[static_cast<size_t>(k)]);
    const float push = 150 / s.rb->mass;
    EXPECT_NEAR((s.rb->velocity() - Vec3{0, 0, push}).Magnitude(), 0, 0.01f) << "at the release";
    const Vec3 from = s.transform().position();
    // Over the first 6 units, short of the targets.
    float drift = 0;
    while (flying && flying->transform().position().z < from.z + 6) {
      Frame();
      if (!flying) break;
      const Vec3 p = flying->transform().position();
      drift = std::max(drift, std::hypot(p.x - from.x, p.y - from.y));
      EXPECT_NEAR((flying->rb->velocity() - Vec3{0, 0, push}).Magnitude(), 0, 0.05f);
    }
    ASSERT_TRUE(flying);
    EXPECT_LT(drift, 0.02f);
  }
}

// The bonus area's targets come into the scene at the finish, with their pieces armed, and not
// before: nothing of them touches the course.
TEST_F(BonusGameTest, TheTargetsAppearAtTheFinishArmed) {
  LoadTest("Outcome.json", Ring(2));
  ASSERT_TRUE(zone().targets);
  EXPECT_FALSE(zone().targets->gameObject().activeSelf());
  StartRun();
  RunUntil([&] { return !zone().isActive; });
  EXPECT_TRUE(zone().targets->gameObject().activeInHierarchy());
  ASSERT_EQ(Targets().size(), 5u);
  for (KinematicSwitcherSmall* t : Targets()) {
    SCOPED_TRACE(t->gameObject().name);
    ASSERT_FALSE(t->rbs.empty());
    for (auto& piece : t->rbs) EXPECT_TRUE(piece->_isEnable) << "armed, so that a taken target drops its pieces";
  }
  // They pay most in the middle of the row, so that a well-aimed throw pays more.
  std::vector<int> points;
  for (KinematicSwitcherSmall* t : Targets()) points.push_back(t->points);
  EXPECT_EQ(points, (std::vector<int>{5, 10, 25, 10, 5}));
}

// The target in a thrown shield's line takes it: its pieces drop, a burst of the shield's colour
// and its "+N" show, its points are added as the bonus game's, the shield is gone with it. A
// throw through a gap flies on and pays nothing.
TEST_F(BonusGameTest, AThrownShieldTakesTheTargetInItsLineAndItsPoints) {
  struct Case {
    int target;  // -1: a gap
    int points;
  };
  for (const Case c : {Case{2, 25}, Case{0, 5}, Case{3, 10}, Case{-1, 0}}) {
    SCOPED_TRACE(c.target);
    LoadTest("Outcome.json", Ring(1));
    RunToFirePhase();
    RunStats::Reset();
    Services::sound.Reset();
    const int before = Services::points;
    const engine::Handle<Shield> shield(shields()[0]);
    const float x = ThrowNext(0);
    LineUp(c.target, x);
    const engine::Handle<KinematicSwitcherSmall> target(c.target < 0 ? nullptr : Targets()[static_cast<size_t>(c.target)]);
    std::vector<engine::Handle<WallPiece>> pieces;
    if (target) pieces = target->rbs;
    Frames(40);  // 1.2 s in the test's frames: through the whole bonus area
    EXPECT_EQ(Services::points - before, c.points);
    EXPECT_EQ(RunStats::Current().bonusPoints, c.points);
    EXPECT_EQ(Services::sound.count(SoundId::BonusTarget), c.target < 0 ? 0 : 1);
    EXPECT_NE(DescribeRun(0).find("\"bonus_points\": " + std::to_string(c.points) + "}"), std::string::npos);
    EXPECT_EQ(Targets().size(), c.target < 0 ? 5u : 4u);
    if (c.target < 0) {
      EXPECT_TRUE(shield) << "a miss flies on";
      continue;
    }
    EXPECT_FALSE(shield) << "the shield goes with the target";
    EXPECT_FALSE(target);
    for (auto& piece : pieces) {
      ASSERT_TRUE(piece);
      EXPECT_FALSE(piece->gameObject().GetComponent<engine::Rigidbody>()->isKinematic) << "dropped";
    }
    const engine::GameObject* text = nullptr;
    for (engine::GameObject* r : scene().roots())
      if (r->name.ends_with(" Points") && !r->IsDestroyed()) text = r;
    ASSERT_NE(text, nullptr) << "its +N rises";
    EXPECT_EQ(text->transform().GetChild(0)->GetChild(0)->gameObject().GetComponent<engine::Text>()->text,
              "+" + std::to_string(c.points));
  }
}

TEST_F(BonusGameTest, TheFinalAnimationFollowsTheLastTakeAndTheWinScreenASecondLater) {
  LoadTest("Outcome.json", Ring(2));
  RunToFirePhase();
  long lastTake = -1;
  for (int k = 1; k >= 0; --k) {
    // The input object is active again only when the next shield can be thrown.
    RunUntil([&] { return input().gameObject().activeSelf(); }, 120);
    Tap();
    RunUntil([&] { return Bonus().shieldsCount == k; }, 60);
    // Overwritten in each pass, so it ends as the frame in which shield 0 was taken.
    lastTake = engine::Time::frameCount;
  }
  const float speedBefore = animator().speed;
  RunUntil([&] { return animator().GetInteger("Win") == 1; }, 200);
  EXPECT_NEAR((engine::Time::frameCount - lastTake) * kDt, 1.5f, 2 * kDt);
  EXPECT_FLOAT_EQ(animator().speed, speedBefore / 1.5f);
  // Two units above the runner and five behind: a runner at z 40 gives an anchor at z 35.
  const Vec3 anchor = player().transform().position() + Vec3{0, 2, -5};
  EXPECT_NEAR((CameraTarget().transform->position() - anchor).Magnitude(), 0, 1e-4f);
  EXPECT_FLOAT_EQ(CameraTarget().smoothness, 1.0f);

  const long finalFrame = engine::Time::frameCount;
  RunUntil([&] { return Shown(data().ui->winMenu); }, 200);
  EXPECT_NEAR((engine::Time::frameCount - finalFrame) * kDt, 1.0f, 3 * kDt);
  // Lets the smoothed camera settle, and would also let a second win report show up in the counts
  // below.
  Frames(180);
  EXPECT_EQ(animator().currentStateName(), "Win");
  EXPECT_LT((data().cam->transform().position() - (anchor + data().config->cameraOffset)).Magnitude(), 0.5f)
      << "the camera comes to rest at the anchor";
  int wins = 0;
  // Each matching event adds 1, as the condition converts to 0 or 1.
  for (const auto& e : sink->events) wins += e.what == "finished" && e.completed && e.level == "1";
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(LogCount("Level 1 Win"), 1);
}

TEST_F(BonusGameTest, AWonLevelSoundsTheFinishOnceEveryThrowAndTheWinOnce) {
  LoadTest("Outcome.json", Ring(2));
  RunToFirePhase();
  // The finish has already sounded by the start of the fire phase; the same count at the end shows
  // that it is not repeated.
  EXPECT_EQ(Services::sound.count(SoundId::Finish), 1);
  EXPECT_EQ(Services::sound.count(SoundId::Throw), 0);
  for (int k = 1; k >= 0; --k) {
    RunUntil([&] { return input().gameObject().activeSelf(); }, 120);
    Tap();
    RunUntil([&] { return Bonus().shieldsCount == k; }, 60);
  }
  RunUntil([&] { return Shown(data().ui->winMenu); }, 400);
  // Runs on past the opening of the win screen to catch a sound played twice.
  Frames(60);
  EXPECT_EQ(Services::sound.count(SoundId::Throw), 2);
  EXPECT_EQ(Services::sound.count(SoundId::Throw), RunStats::Current().shieldsThrown);
  EXPECT_EQ(Services::sound.count(SoundId::Finish), 1);
  EXPECT_EQ(Services::sound.count(SoundId::Win), 1);
  EXPECT_EQ(Services::sound.count(SoundId::Loss), 0);
}

// A shield destroyed while in the hand is not thrown, and the game goes on to the next one
// instead of refusing every later tap.
TEST_F(BonusGameTest, AShieldLostFromTheHandDoesNotStallTheThrows) {
  LoadTest("Outcome.json", Ring(2));
  RunToFirePhase();
  Tap();
  RunUntil([&] { return Bonus().shieldsCount == 1; }, 60);
  // With one shield left in the count, index 1 is the one in the hand. Only index 0 is used after
  // this.
  scene().Destroy(&shields()[1]->gameObject());
  // Drop must fall even though no shield was released, or the next tap would be refused.
  RunUntil([&] { return !animator().GetBool("Drop"); }, 60);
  RunUntil([&] { return input().gameObject().activeSelf(); }, 120);
  Tap();
  RunUntil([&] { return Bonus().shieldsCount == 0; }, 60);
  RunUntil([&] { return Thrown(0); }, 60);
  RunUntil([&] { return Shown(data().ui->winMenu); }, 300);
}

}  // namespace
}  // namespace Dravent
