// The runner: start point, running, hit points, death by bullets and walls, the finish line and
// the spine follower, on the real template with real triggers.
#include <vector>

#include "LevelFixture.h"
#include "engine/anim/Animator.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/player/Shield.h"
#include "game/player/SpineRotate.h"
#include "game/turrets/Bullet.h"

namespace Dravent::testing {
namespace {

using engine::Vec3;

// A bullet with continuous collision detection, as the turrets fire them.
engine::GameObject* SpawnSweptBullet(engine::Scene& s, Vec3 at, Vec3 velocity) {
  engine::GameObject* go = s.CreateGameObject("Bullet");
  go->tag = "Bullet";
  go->transform().SetPosition(at);
  // LookRotation needs a direction to look along, so the velocity passed in must not be zero.
  go->transform().SetRotation(engine::Quat::LookRotation(velocity));
  auto* rb = go->AddComponent<engine::Rigidbody>();
  rb->useGravity = false;
  rb->continuousDetection = true;
  rb->SetVelocity(velocity);
  go->AddComponent<engine::SphereCollider>()->radius = 0.1f;
  // The body is assigned by hand because this bullet is assembled in code, component by component.
  go->AddComponent<Bullet>()->rb = rb;
  return go;
}

// A static box with a tag, placed around a point.
engine::GameObject* SpawnBox(engine::Scene& s, const char* tag, Vec3 at, bool trigger) {
  engine::GameObject* go = s.CreateGameObject(tag);
  go->tag = tag;
  go->transform().SetPosition(at);
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->size = {2, 2, 0.5f};
  box->isTrigger = trigger;
  return go;
}

// Adds to the level fixture a point to aim at and a way to advance physics by a known number of
// steps, so that contact tests can work out where a bullet is.
class Runner : public LevelFixture {
 protected:
  // Worked out afresh on each call, so it follows the runner: before start-up it lies over the
  // scene's position, afterwards over the start point.
  Vec3 Chest() const { return player->transform().position() + Vec3{0, 1.0f, 0}; }
  // Physics steps of exactly one fixed step each.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Frame(0.02f);
  }
};

TEST_F(Runner, InitFillsHitPointsAndStandsAtTheStartPoint) {
  // Set before Start() because initialisation copies the value into hp; the 4 also differs from
  // the default of 3.
  config->playerHP = 4;
  Start();
  EXPECT_EQ(player->hp, 4);
  EXPECT_EQ(player->transform().position(), (Vec3{0, 0, 3}));
  EXPECT_EQ(player->playerShields->_shields.size(), 3u);  // the template's own colours
  EXPECT_EQ(player->speedMult, 1.0f);
}

TEST_F(Runner, WithoutAStartPointTheRunnerStartsWhereTheSceneHasIt) {
  // The callback runs before start-up, so initialisation already finds the start point inactive
  // and the runner keeps the scene file's position.
  Start("Runner.json", [](engine::Scene& s) { s.FindByPath("Start")->SetActive(false); });
  EXPECT_EQ(player->transform().position(), (Vec3{4, 0, -6}));
  EXPECT_EQ(player->hp, 3);
  EXPECT_EQ(player->playerShields->_shields.size(), 3u);
}

// The first frame's physics steps run before start-up, with the runner where the scene file
// put it; what it touches there is not part of the level yet.
TEST_F(Runner, ContactsBeforeStartUpAreIgnored) {
  engine::Handle<engine::GameObject> bullet;
  // Chest() is evaluated inside the callback, so all three objects surround the runner's position
  // before start-up. The wall alone would otherwise kill, the finish would double speedMult and
  // the bullet would cost a hit point.
  Start("Runner.json", [&](engine::Scene& s) {
    SpawnBox(s, "Wall", Chest(), false);
    SpawnBox(s, "Finish", Chest(), true);
    bullet = SpawnSweptBullet(s, Chest(), {0, 0, 1});
    Frame(0.02f);
  });
  EXPECT_TRUE(bullet);
  EXPECT_EQ(player->hp, 3);
  EXPECT_EQ(player->speedMult, 1.0f);
  EXPECT_EQ(Count<GameOverTag>(), 0);
  EXPECT_TRUE(player->animator->enabled());
  EXPECT_TRUE(player->bones[0]->isKinematic);
  EXPECT_EQ(player->transform().position(), (Vec3{0, 0, 3}));
}

TEST_F(Runner, RunsAlongZOncePerRunTagAndFrameTime) {
  Start();
  struct Case {
    int runTags;
    float dt;
    float speedMult = 1;  // past a finish line the runner runs faster
  };
  // Distance is speed x multiplier x tags x dt, so two tags, or one tag at double speed, both
  // cover 0.2 x playerSpeed in 0.1 s. No tags or a zero dt must give no movement.
  const Case cases[] = {{0, 0.1f}, {1, 0.1f}, {2, 0.1f}, {1, 0.0f}, {1, 0.1f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.runTags << " run tags, dt " << c.dt << ", speed x" << c.speedMult);
    player->speedMult = c.speedMult;
    std::vector<int> tags;
    for (int i = 0; i < c.runTags; ++i) {
      // Each tag sits on an entity of its own, since the runner advances once per tagged entity.
      tags.push_back(world->NewEntity());
      world->GetPool<RunTag>().Add(tags.back());
    }
    const Vec3 before = player->transform().position();
    Frame(c.dt);
    const Vec3 after = player->transform().position();
    EXPECT_NEAR(after.z - before.z, config->playerSpeed * c.speedMult * static_cast<float>(c.runTags) * c.dt, 1e-4f);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    // Tags left behind would add to the next case's count and make the runner cover too much
    // ground.
    for (int e : tags) world->DelEntity(e);
  }
}

TEST_F(Runner, OnlyTheHitThatReachesExactlyZeroKills) {
  struct Case {
    int hp;
    int hits;
    int killingHit;  // 0: none
  };
  // With 3 hit points the hits leave 2, 1, 0 and -1: the third kills, and the fourth must not add
  // a second GameOverTag. Starting from 0 or -2 the count only moves away from zero, so no hit
  // kills.
  const Case cases[] = {{3, 4, 3}, {1, 2, 1}, {0, 3, 0}, {-2, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "playerHP " << c.hp);
    config->playerHP = c.hp;
    Start();
    for (int i = 1; i <= c.hits; ++i) {
      player->Damage();
      const bool dead = c.killingHit != 0 && i >= c.killingHit;
      EXPECT_EQ(Count<GameOverTag>(), dead ? 1 : 0) << "after hit " << i;
      EXPECT_EQ(player->hp, c.hp - i);
    }
    // Rebuilds the level by hand so that the next case starts without this one's GameOverTag.
    // Ending on SetUp() keeps the calls paired with the TearDown() that the test framework makes
    // after the body.
    TearDown();
    SetUp();
  }
}

TEST_F(Runner, EveryHitShakesTheCameraAndBleeds) {
  Start();
  player->Damage();
  Frame();
  EXPECT_EQ(data.cam->camAnim->currentStateName(), "Shake");
  EXPECT_TRUE(player->bloodFX->isPlaying());
  EXPECT_GT(player->bloodFX->particleCount(), 0);
  // One hit out of the default three leaves the runner alive, so the animator must not have given
  // way to the ragdoll.
  EXPECT_TRUE(player->animator->enabled());
}

TEST_F(Runner, ABulletThatReachesTheRunnerIsDestroyedAndCostsAHitPoint) {
  Start();
  Steps(1);
  // At 30 units per second the bullet covers 0.6 per step, so 15 steps carry it up to 9 units,
  // well past the 3 to the chest. The handle turns false once the bullet is destroyed.
  engine::Handle<engine::GameObject> bullet = SpawnSweptBullet(*scene, Chest() + Vec3{0, 0, -3}, {0, 0, 30});
  Steps(15);
  EXPECT_FALSE(bullet);
  EXPECT_EQ(player->hp, 2);
  // The bullet flies at 30 but 1 is expected here: lastBullet holds a direction, not a speed.
  EXPECT_NEAR(player->lastBullet.z, 1.0f, 1e-4f);
  EXPECT_EQ(Count<GameOverTag>(), 0);
}

TEST_F(Runner, TwoBulletsInOneStepCostTwoHitPoints) {
  config->playerHP = 2;
  Start();
  Steps(1);
  // The centres are 0.3 apart and the radii 0.1, so the bullets do not touch each other and both
  // meet the runner in the same step.
  SpawnSweptBullet(*scene, Chest() + Vec3{-0.15f, 0, -0.3f}, {0, 0, 1});
  SpawnSweptBullet(*scene, Chest() + Vec3{0.15f, 0, -0.3f}, {0, 0, 1});
  Steps(1);
  EXPECT_EQ(player->hp, 0);
  EXPECT_EQ(Count<GameOverTag>(), 1);
  // The second hit's death throws the body along the bullet, slightly up.
  EXPECT_NEAR(Distance(player->bones[0]->velocity(), Vec3{0, 1, 5}), 0.0f, 1e-3f);
}

// After the fall, bullets still in the air land on the body and go on lowering the hit points,
// but the run counts and sounds only the hits on the living runner.
TEST_F(Runner, HitsOnTheFallenBodyAreNeitherCountedNorHeard) {
  config->playerHP = 1;
  Start();
  Steps(1);
  // Statistics and sounds are kept outside the scene, so they are cleared here to count only the
  // shots below.
  RunStats::Reset();
  Services::sound.Reset();
  // Taken once, while the runner still stands, so every shot flies the same path.
  const Vec3 at = Chest();
  for (int shot = 0; shot < 3; ++shot) {
    SCOPED_TRACE(shot);
    engine::Handle<engine::GameObject> bullet = SpawnSweptBullet(*scene, at + Vec3{0, 0, -3}, {0, 0, 30});
    Steps(15);
    EXPECT_FALSE(bullet);
    // From one hit point the three shots leave 0, -1 and -2; only the first finds the runner
    // alive.
    EXPECT_EQ(player->hp, -shot);
  }
  EXPECT_TRUE(player->isDead);
  EXPECT_EQ(RunStats::Current().bulletsHitRunner, 1);
  EXPECT_EQ(Services::sound.count(SoundId::HitRunner), 1);
}

TEST_F(Runner, TouchingAWallKillsAtFullHitPoints) {
  Start();
  Steps(1);
  SpawnBox(*scene, "Wall", Chest(), false);
  Steps(1);
  // A wall kills without going through the hit points, so they stay full.
  EXPECT_EQ(player->hp, 3);
  EXPECT_EQ(Count<GameOverTag>(), 1);
  EXPECT_FALSE(player->animator->enabled());
  for (auto& bone : player->bones) {
    EXPECT_FALSE(bone->isKinematic);
    EXPECT_TRUE(bone->useGravity);
    // The wall throws the body back against the run at 5, with 1 upwards; a bullet flying along +z
    // throws it forwards at the same speeds.
    EXPECT_NEAR(Distance(bone->velocity(), Vec3{0, 1, -5}), 0.0f, 1e-3f);
  }
  for (auto& shield : player->playerShields->_shields) {
    EXPECT_EQ(shield->transform().parent(), nullptr);
    EXPECT_FALSE(shield->rb->isKinematic);
  }
  // The ragdoll falls under gravity from here on.
  const float y = player->bones[0]->position().y;
  // The bones start out moving upwards, so they need time to rise and drop below the noted height;
  // 25 steps give half a second.
  Steps(25);
  EXPECT_LT(player->bones[0]->position().y, y);
}

TEST_F(Runner, EachFinishLineSpeedsTheAnimationUpAgain) {
  Start();
  Steps(1);
  engine::GameObject* finish = SpawnBox(*scene, "Finish", Chest(), true);
  Steps(1);
  EXPECT_EQ(player->speedMult, 2.0f);
  EXPECT_FLOAT_EQ(player->animator->speed, 1.5f);
  // Moving the line away and back ends the contact and starts a new one, which counts as a second
  // finish.
  finish->transform().SetPosition(Chest() + Vec3{0, 0, 50});
  Steps(2);
  finish->transform().SetPosition(Chest());
  Steps(2);
  EXPECT_EQ(player->speedMult, 2.0f);
  // The animation speed is multiplied by 1.5 at each line, 1.5 x 1.5 = 2.25, while speedMult is
  // set to 2 and does not build up.
  EXPECT_FLOAT_EQ(player->animator->speed, 2.25f);
  EXPECT_EQ(Count<GameOverTag>(), 0);
}

TEST_F(Runner, OtherTagsAreIgnored) {
  Start();
  Steps(1);
  SpawnBox(*scene, "Floor", Chest(), false);
  Steps(2);
  EXPECT_EQ(player->hp, 3);
  EXPECT_EQ(player->speedMult, 1.0f);
  EXPECT_EQ(Count<GameOverTag>(), 0);
}

TEST_F(Runner, ShowLinePaintsTheAimLineAndHideLineHidesIt) {
  Start();
  // Showing and hiding switch the line's parent object, so the checks look at the parent and not
  // at the line itself.
  engine::GameObject& holder = player->sgline->transform().parent()->gameObject();
  EXPECT_FALSE(holder.activeSelf());
  const engine::Color c{0.2f, 0.4f, 0.6f, 0.8f};
  player->ShowLine(c);
  EXPECT_TRUE(holder.activeSelf());
  EXPECT_EQ(player->sgline->startColor, c);
  EXPECT_EQ(player->sgline->endColor, c);
  player->HideLine();
  EXPECT_FALSE(holder.activeSelf());
}

TEST_F(Runner, SpineFollowsItsDriverOverTheAnimation) {
  Start();
  // Stops the test with a failure before the next line dereferences the result.
  ASSERT_TRUE(scene->FindByPath("Runner/Body/Hips/Chest"));
  engine::Transform& chest = scene->FindByPath("Runner/Body/Hips/Chest")->transform();
  engine::GameObject* driver = scene->CreateGameObject("Aim");
  auto* spine = driver->AddComponent<SpineRotate>();
  // Must be set before the first frame, in which the driver copies the bone's pose.
  spine->spine = &chest;
  const engine::Quat start = chest.rotation();
  Frame();
  // At its start the driver takes the bone's pose, so switching on does not snap the bone.
  EXPECT_LT(engine::Angle(driver->transform().rotation(), start), 1e-2f);
  driver->transform().SetRotation(engine::Quat::Euler(0, 40, 0));
  for (int i = 0; i < 5; ++i) Frame();  // the idle animation keeps posing the chest
  EXPECT_LT(engine::Angle(chest.rotation(), engine::Quat::Euler(0, 40, 0)), 1e-2f);
}

TEST_F(Runner, ASpineWhoseBoneIsDestroyedLeavesItsDriverRunning) {
  Start();
  engine::GameObject* bone = scene->CreateGameObject("Bone");
  engine::GameObject* driver = scene->CreateGameObject("Aim");
  auto* spine = driver->AddComponent<SpineRotate>();
  spine->spine = &bone->transform();
  Frame();
  scene->Destroy(bone);
  // With no bone left to drive, the driver must keep this rotation through both frames and stay
  // enabled.
  driver->transform().SetRotation(engine::Quat::Euler(0, 25, 0));
  Frame();
  Frame();
  ASSERT_TRUE(engine::Handle<engine::GameObject>(driver));
  EXPECT_TRUE(spine->enabled());
  EXPECT_LT(engine::Angle(driver->transform().rotation(), engine::Quat::Euler(0, 25, 0)), 1e-3f);
}

}  // namespace
}  // namespace Dravent::testing
