// Game over: death by the last bullet and by a wall lead to the same sequence; turrets fall
// silent in the frame of death; the lose screen opens and the loss is reported once; the
// ragdoll's joints.
#include <string>

#include "OutcomeScene.h"
#include "engine/physics/SpringJoint.h"

namespace Dravent {
namespace {

using engine::Vec3;

enum class Death { LastBullet, Wall, TwoAtOnce };

class GameOverTest : public testing::OutcomeScene {
 protected:
  // Turret entities as the turrets' start-up makes them, one mid-burst with its cool-down.
  void AddTurrets(int n) {
    for (int i = 0; i < n; ++i) {
      const int e = world().NewEntity();
      // A stand-in turret far off the course: it aims every frame but is never in range.
      engine::GameObject* stand = scene().CreateGameObject("Turret" + std::to_string(i));
      stand->transform().SetPosition({50.0f + static_cast<float>(i), 0, 0});
      TurelData& turret = world().GetPool<TurelData>().Add(e);
      turret.id = i;
      turret._tower = &stand->transform();
      turret._bulletStart = &stand->transform();
      // No range and no time between shots: it starts no burst, and the one under way only reloads.
      turret._distToPlayer = 0;
      turret._shootDelay = 0;
      world().GetPool<ActiveTag>().Add(e);
      if (i == 0) {
        world().GetPool<FireData>().Add(e).fireCount = 2;
        world().GetPool<Timer<FireData>>().Add(e).delay = 3;
      }
    }
  }

  // Kills the runner; returns once the frame of death has run.
  void Kill(Death how) {
    switch (how) {
      case Death::LastBullet:
        while (player().hp > 0) player().Damage();
        Frame();
        break;
      case Death::Wall: {
        engine::GameObject* wall = scene().CreateGameObject("Wall");
        wall->tag = "Wall";
        wall->transform().SetPosition(player().transform().position() + Vec3{0, 1, 2});
        wall->AddComponent<engine::BoxCollider>()->size = {3, 2, 0.3f};
        RunUntil([&] { return !animator().enabled(); }, 60);
        break;
      }
      case Death::TwoAtOnce:
        player().Die({0, 1, 0});
        player().Die({0, 1, -5});
        Frame();
        break;
    }
  }
};

TEST_F(GameOverTest, EveryDeathStopsTheRunSilencesTheTurretsAndOpensTheLoseScreenOnce) {
  for (Death how : {Death::LastBullet, Death::Wall, Death::TwoAtOnce}) {
    SCOPED_TRACE(static_cast<int>(how));
    sink->events.clear();
    log.clear();
    LoadTest("Outcome.json");
    StartRun();
    AddTurrets(3);
    Frames(10);
    Kill(how);

    // The frame of death.
    EXPECT_EQ(Count<GameOverTag>(), 0);
    EXPECT_EQ(Count<TurelData>(), 0);
    EXPECT_EQ(Count<FireData>() + Count<Timer<FireData>>() + Count<ActiveTag>(), 0) << "their components go with them";
    EXPECT_EQ(Count<RunTag>(), 0);
    // One request per death; the screens open the lose screen for the first only.
    EXPECT_EQ(Count<LooseMenuTag>(), how == Death::TwoAtOnce ? 2 : 1);
    EXPECT_EQ(CameraTarget().transform.Get(), &player().bones[0]->transform());
    EXPECT_EQ(animator().GetInteger("Loose"), 1);
    EXPECT_FALSE(input().gameObject().activeSelf());
    EXPECT_FALSE(Shown(data().ui->looseMenu));

    Frame();
    EXPECT_TRUE(Shown(data().ui->looseMenu)) << "one frame after the frame of death";
    EXPECT_NE(DescribeRun(0).find("\"state\": \"lost\""), std::string::npos);

    player().Die({0, 1, -5});  // a further wall contact after death
    Frames(60);
    EXPECT_EQ(Count<LooseMenuTag>(), 0);
    int losses = 0;
    for (const auto& e : sink->events) losses += e.what == "finished" && !e.completed;
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(LogCount("Level 1 Loose"), 1);
  }
}

TEST_F(GameOverTest, EveryDeathSoundsTheLossOnce) {
  for (Death how : {Death::LastBullet, Death::Wall, Death::TwoAtOnce}) {
    SCOPED_TRACE(static_cast<int>(how));
    LoadTest("Outcome.json");
    StartRun();
    Kill(how);
    player().Die({0, 1, -5});  // a further wall contact after death
    Frames(60);
    EXPECT_EQ(Services::sound.count(SoundId::Loss), 1);
    EXPECT_EQ(Services::sound.count(SoundId::Win), 0);
  }
}

// A death in the half second between the finish zone and the bonus game ends the level there:
// the bonus game that was due does not start, and with nothing left to throw it must not go on
// to the win either. One level, one outcome.
TEST_F(GameOverTest, ADeathJustAfterTheFinishIsALossAndNothingElse) {
  for (int shieldsLeft : {0, 2}) {
    SCOPED_TRACE(shieldsLeft);
    sink->events.clear();
    log.clear();
    LoadTest("Outcome.json", Ring(shieldsLeft));
    StartRun();
    RunUntil([&] { return !zone().isActive; });
    Frames(5);
    ASSERT_EQ(Count<Timer<BonusGameData>>(), 1) << "the bonus game is still due";
    player().Die({0, 1, 0});
    Frames(300);
    EXPECT_TRUE(Shown(data().ui->looseMenu));
    EXPECT_FALSE(Shown(data().ui->winMenu));
    EXPECT_EQ(Count<FireTag>() + Count<Timer<FinalAnimTag>>() + Count<Timer<WinMenuTag>>(), 0);
    EXPECT_EQ(animator().GetInteger("Win"), 0);
    EXPECT_EQ(LogCount("Level 1 Loose"), 1);
    EXPECT_EQ(LogCount("Level 1 Win"), 0);
    EXPECT_EQ(Services::sound.count(SoundId::Win), 0);
    int finished = 0;
    for (const auto& e : sink->events) finished += e.what == "finished";
    EXPECT_EQ(finished, 1);
    EXPECT_NE(DescribeRun(0).find("\"state\": \"lost\""), std::string::npos);
  }
}

// The ragdoll: every bone but the body's root hangs on the bone above it by a spring at the joint.
TEST_F(GameOverTest, EveryRagdollBoneButTheRootIsJoinedToTheBoneAboveItAtTheJoint) {
  LoadTest("Outcome.json");
  int joints = 0;
  for (const auto& bone : player().bones) {
    SCOPED_TRACE(bone->gameObject().name);
    for (engine::SpringJoint* j : bone->gameObject().GetComponents<engine::SpringJoint>()) {
      ++joints;
      ASSERT_TRUE(j->connectedBody);
      EXPECT_EQ(&j->connectedBody->transform(), bone->transform().parent());
      const Vec3 here = bone->transform().TransformPoint(j->anchor);
      const Vec3 there = j->connectedBody->transform().TransformPoint(j->connectedAnchor);
      EXPECT_LT((here - there).Magnitude(), 1e-3f);
    }
  }
  EXPECT_EQ(joints, static_cast<int>(player().bones.size()) - 1);
}

// After the fall the bones lie joined: each joint's two anchors stay together, no bone sinks.
TEST_F(GameOverTest, TheFallenRunnerLiesAsAJointedBody) {
  LoadTest("Outcome.json");
  StartRun();
  Frames(20);
  Kill(Death::Wall);
  Frames(180);
  for (const auto& bone : player().bones) {
    SCOPED_TRACE(bone->gameObject().name);
    EXPECT_FALSE(bone->isKinematic);
    EXPECT_GT(bone->transform().position().y, -0.2f) << "on the floor, not through it";
    for (engine::SpringJoint* j : bone->gameObject().GetComponents<engine::SpringJoint>()) {
      const Vec3 here = bone->transform().TransformPoint(j->anchor);
      const Vec3 there = j->connectedBody->transform().TransformPoint(j->connectedAnchor);
      EXPECT_LT((here - there).Magnitude(), 0.12f);
    }
  }
}

}  // namespace
}  // namespace Dravent
