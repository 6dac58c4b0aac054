// The finish zone: who sets it off and how often, the bonus record it schedules, the bonus
// area's holders checked at load time, the direct way to the win, and what the headless summary
// reports along the way.
#include "OutcomeScene.h"
#include "engine/fx/ParticleSystem.h"

namespace Dravent {
namespace {

using engine::Vec3;

// Takes the runner to the finish zone, or calls the zone's Win directly, and checks what follows.
// Crossing the zone clears its isActive flag and starts a timer that later delivers the
// BonusGameData record, so tests wait first for the flag and then for the record. Win leads
// straight to the final animation, whether the run or the bonus game is under way.
class FinishTest : public testing::OutcomeScene {};

TEST_F(FinishTest, OnlyTheRunnersFirstEntryFiresTheZone) {
  LoadTest("Outcome.json");
  engine::Collider& zoneTrigger = *zone().gameObject().GetComponent<engine::BoxCollider>();
  ASSERT_TRUE(zone().isActive);

  // A bullet flying through the zone neither fires nor spends it.
  engine::GameObject* bullet = scene().CreateGameObject("Bullet");
  bullet->tag = "Bullet";
  bullet->transform().SetPosition(zoneTrigger.transform().position() + Vec3{0, 0, -2});
  auto* rb = bullet->AddComponent<engine::Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity({0, 0, 20});
  bullet->AddComponent<engine::SphereCollider>()->radius = 0.1f;
  Frames(20);
  EXPECT_TRUE(zone().isActive);
  EXPECT_EQ(Count<Timer<BonusGameData>>(), 0);

  EXPECT_FALSE(zone().finishFX->isPlaying());
  StartRun();
  RunUntil([&] { return !zone().isActive; });
  EXPECT_EQ(Count<Timer<BonusGameData>>(), 1);
  EXPECT_TRUE(zone().finishFX->isPlaying()) << "the finish effect marks the entry";
  EXPECT_FALSE(input().gameObject().activeSelf()) << "touches are ignored until the bonus game wants them";

  // The runner touching the zone again, through any of its colliders, changes nothing.
  zone().OnTriggerEnter(*player().gameObject().GetComponent<engine::CapsuleCollider>());
  zone().OnTriggerEnter(*player().bones[0]->gameObject().GetComponent<engine::Collider>());
  Frame();
  EXPECT_EQ(Count<Timer<BonusGameData>>() + Count<BonusGameData>(), 1);
}

TEST_F(FinishTest, TheBonusRecordArrivesHalfASecondLaterWithEveryShieldOfTheRing) {
  for (int n : {1, 4, 6}) {
    SCOPED_TRACE(n);
    LoadTest("Outcome.json", Ring(n));
    StartRun();
    RunUntil([&] { return !zone().isActive; });
    int frames = 0;
    // The comma expression counts a frame for each failed check and then yields false, so frames
    // ends as the length of the wait.
    RunUntil([&] { return Count<BonusGameData>() == 1 || (++frames, false); });
    EXPECT_NEAR(frames * kDt, 0.5f, 2 * kDt);
    EXPECT_EQ(Bonus().shieldsCount, n);
    EXPECT_EQ(static_cast<int>(shields().size()), n);
    EXPECT_TRUE(Bonus().isRun);
    EXPECT_EQ(Bonus().shieldPoses.Get(), zone().smallGame->shieldPoses.Get());
  }
}

TEST_F(FinishTest, ABonusAreaWithFewerPlacesThanShieldsIsRefusedAtLoad) {
  // The loader is called directly because this load has to fail and its error list is examined.
  engine::SceneLoader loader(testing::AssetsWithFixtures());
  engine::SceneLoadResult r = loader.Load("testdata/scenes/TooManyShields.json");
  EXPECT_FALSE(r.scene);
  bool named = false;
  // One matching message is enough; others may stand beside it.
  for (const auto& e : r.errors) named = named || e.find("6 shield places for 7 shields") != std::string::npos;
  EXPECT_TRUE(named) << (r.errors.empty() ? "no errors" : r.errors.front());
}

TEST_F(FinishTest, WinDuringTheRunStopsItAndPlaysTheFinalAnimationAtOnce) {
  LoadTest("Outcome.json");
  StartRun();
  Frames(30);
  const float speedBefore = animator().speed;
  zone().Win();
  EXPECT_FALSE(input().enabled());
  EXPECT_TRUE(input().gameObject().activeSelf()) << "only the behaviour is switched off";
  Frame();
  const Vec3 at = player().transform().position();
  EXPECT_EQ(Count<RunTag>(), 0);
  EXPECT_EQ(animator().GetInteger("Win"), 1);
  EXPECT_FLOAT_EQ(animator().speed, speedBefore / 1.5f);
  const CameraTargetData& target = CameraTarget();
  EXPECT_FLOAT_EQ(target.smoothness, 1.0f);
  ASSERT_TRUE(target.transform);
  EXPECT_NEAR((target.transform->position() - (at + Vec3{0, 2, -5})).Magnitude(), 0, 1e-4f);
  EXPECT_EQ(target.transform->parent(), nullptr);

  Frames(10);
  EXPECT_NEAR((player().transform().position() - at).Magnitude(), 0, 1e-5f) << "the run has stopped";
  RunUntil([&] { return Shown(data().ui->winMenu); }, 120);
  EXPECT_FALSE(input().gameObject().activeSelf()) << "the win screen takes the input away";
}

// A bullet that lands in the very frame the level is won, or later, does not lose it as well:
// one outcome, the win, whichever of the two is asked for first.
TEST_F(FinishTest, ADeathInTheFrameOfTheWinOrAfterItLosesNothing) {
  for (const bool dieFirst : {true, false}) {
    SCOPED_TRACE(dieFirst ? "death, then the win" : "the win, then death");
    LoadTest("Outcome.json");
    StartRun();
    Frames(30);
    Services::sound.Reset();
    if (dieFirst) player().Die({0, 1, 0});
    zone().Win();
    if (!dieFirst) player().Die({0, 1, 0});
    Frame();
    Frames(10);
    player().Die({0, 1, 0});  // a late hit while the win plays
    RunUntil([&] { return Shown(data().ui->winMenu); }, 120);
    EXPECT_TRUE(Shown(data().ui->winMenu));
    Frames(30);
    EXPECT_FALSE(Shown(data().ui->looseMenu));
    EXPECT_EQ(Services::sound.count(SoundId::Loss), 0);
    EXPECT_EQ(Services::sound.count(SoundId::Win), 1);
    EXPECT_EQ(animator().GetInteger("Loose"), 0);
  }
}

TEST_F(FinishTest, TheSummaryReportsTheRunTheBonusGameAndTheWin) {
  LoadTest("Outcome.json");
  auto state = [] {
    const std::string line = DescribeRun(0);
    // The searched text is 10 characters long, so at points to the first letter of the state,
    // which runs up to the next quote.
    const size_t at = line.find("\"state\": \"") + 10;
    return line.substr(at, line.find('"', at) - at);
  };
  StartRun();
  EXPECT_EQ(state(), "running");
  RunUntil([&] { return !zone().isActive; });
  // The state changes with the crossing itself, before the bonus record exists.
  EXPECT_EQ(state(), "bonus");
  RunUntil([&] { return Count<FireTag>() == 1; });
  EXPECT_EQ(state(), "bonus");
  // Called in the fire phase before any tap, which is why the summary ends with 0 shields thrown.
  zone().Win();
  Frame();
  EXPECT_EQ(state(), "won") << "the win screen is on its way";
  Frames(90);
  EXPECT_TRUE(Shown(data().ui->winMenu));
  EXPECT_EQ(state(), "won");
  const std::string line = DescribeRun(0);
  EXPECT_NE(line.find("\"shields_thrown\": 0, "), std::string::npos) << line;
}

}  // namespace
}  // namespace Dravent
