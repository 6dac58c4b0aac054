// The man at a turret: shot down by bullets of his turret's colour, thrown, and his turret
// switched off; targets that leave once their body is loose; what the loader refuses in both.
#include <algorithm>
#include <vector>

#include "TurretFixture.h"
#include "engine/anim/Animator.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/player/SpineRotate.h"
#include "game/turrets/Target.h"
#include "game/turrets/TurelMan.h"

namespace Dravent::testing {
namespace {

using engine::Vec3;

class TurretMan : public TurretFixture {
 protected:
  void StartManned(int turretHits = 3) {
    Start("MannedTurret.json", [&](engine::Scene&) { turret->_pointsToBrake = turretHits; });
    man = scene->FindObjectOfType<TurelMan>();
    ASSERT_NE(man, nullptr);
    ASSERT_EQ(man->_turel.Get(), turret);
  }
  int Blue() const { return turret->_color->id; }

  // A returned bullet flying level through the man's trigger at shield height; steps until it has
  // passed him. Returns the bullet and the frame count at which his count changed (or -1).
  engine::Handle<Bullet> ShootMan(int colorId, int* countedAt = nullptr) {
    // The bullet starts 3 units short of him and covers 12 x 0.02 = 0.24 a frame. The 40 frames
    // below carry it 9.6 units, to about 6.6 beyond him, so it has left his trigger before the
    // caller looks at it.
    const Vec3 at = man->transform().position() + Vec3{0, 1.2f, -3};
    engine::Handle<Bullet> b(&Shoot(at, {0, 0, 1}, kSpeed, colorId, 0));
    const int before = man->pointsToBreak;
    if (countedAt) *countedAt = -1;
    for (int i = 0; i < 40; ++i) {
      Frame();
      // Only the first change is recorded, and only when the caller passes `countedAt`. Effect and
      // bone velocity are read in that same frame because later steps change them: gravity alone
      // would soon slow the throw.
      if (countedAt && *countedAt < 0 && man->pointsToBreak != before) {
        *countedAt = i;
        fxPlayedOnCount = man->_fx->isPlaying();
        if (man->bones.size() > 7) throwVelocity = man->bones[7]->velocity();
      }
    }
    return b;
  }

  // The speed of a bullet fired at 10 and sent back by a shield, which multiplies it by 1.2.
  static constexpr float kSpeed = 12;
  TurelMan* man = nullptr;
  // This and throwVelocity hold the values of the last counted hit. A call that counts nothing
  // leaves them as they were, so check `countedAt` before reading them.
  bool fxPlayedOnCount = false;
  Vec3 throwVelocity{};
};

TEST_F(TurretMan, TheThirdBulletOfHisColourFellsHimThrowsTheEighthBoneAndCountsOnce) {
  StartManned();
  ASSERT_EQ(turret->_pointsToBrake, 3);
  Frame();
  EXPECT_EQ(man->pointsToBreak, 3) << "taken from the turret at start";
  EXPECT_EQ(man->_fx->startColor, turret->_color->color);

  for (int hit = 1; hit <= 2; ++hit) {
    SCOPED_TRACE(::testing::Message() << "hit " << hit);
    int at = -1;
    // A fresh bullet for each hit: the count goes 3, 2, 1 here, and the third shot after the loop
    // fells him.
    const engine::Handle<Bullet> b = ShootMan(Blue(), &at);
    ASSERT_GE(at, 0) << "the bullet entered his trigger";
    EXPECT_TRUE(fxPlayedOnCount);
    EXPECT_EQ(man->pointsToBreak, 3 - hit);
    EXPECT_TRUE(man->isActive);
    EXPECT_EQ(Services::points, 0);
    ASSERT_TRUE(b);
    EXPECT_NE(b->gameObject().GetComponent<engine::Collider>(), nullptr);
    EXPECT_GT(b->transform().position().z, man->transform().position().z + 1) << "bullets pass through a standing man";
    for (auto& bone : man->bones) EXPECT_TRUE(bone->isKinematic);
    EXPECT_TRUE(Active(*turret));
  }

  int at = -1;
  // Taken before the shot, while the marker still exists. A handle turns false once its object is
  // destroyed, where a plain pointer would dangle.
  const engine::Handle<engine::GameObject> marker = scene->FindByPath("Manned/Man/Marker");
  ASSERT_TRUE(marker) << "the template marks a standing man";
  const engine::Handle<Bullet> b = ShootMan(Blue(), &at);
  ASSERT_GE(at, 0);
  EXPECT_TRUE(fxPlayedOnCount);
  EXPECT_FALSE(man->isActive);
  EXPECT_EQ(Services::points, man->points);
  EXPECT_EQ(RunStats::Current().menFelled, 1);
  EXPECT_NEAR(throwVelocity.x, 0, 1e-3f);
  EXPECT_NEAR(throwVelocity.y, 20, 1e-3f) << "bone 7 leaves with the bullet's velocity plus 20 up";
  EXPECT_NEAR(throwVelocity.z, kSpeed, 1e-3f);
  for (auto& bone : man->bones) {
    EXPECT_FALSE(bone->isKinematic) << bone->gameObject().name;
    EXPECT_TRUE(bone->useGravity) << bone->gameObject().name;
  }
  // Animator and spine rotation both pose the bones, so they have to stop once physics moves the
  // body.
  EXPECT_FALSE(man->_animator->enabled());
  EXPECT_FALSE(man->spineRot->enabled());
  EXPECT_FALSE(marker) << "the marker over him goes once his bones are loose";
  // The bullet loses only its collider and flies on level.
  ASSERT_TRUE(b);
  EXPECT_EQ(b->gameObject().GetComponent<engine::Collider>(), nullptr);
  EXPECT_TRUE(b->rb);
  EXPECT_NEAR(b->rb->velocity().z, kSpeed, 1e-3f);
  // The turret stops, but is not broken: its own count and pieces are untouched.
  EXPECT_FALSE(Active(*turret));
  EXPECT_TRUE(turret->isCount);
  EXPECT_EQ(turret->_pointsToBrake, 3);
  EXPECT_EQ(RunStats::Current().turretsBroken, 0);

  // A fallen man ignores further bullets of his colour.
  ShootMan(Blue());
  EXPECT_EQ(Services::points, man->points);
  EXPECT_EQ(RunStats::Current().menFelled, 1);
  // His ragdoll holds together as it flies: the head stays near the spine.
  Frames(60);
  EXPECT_LT(engine::Distance(man->bones[8]->position(), man->bones[7]->position()), 1.5f);
}

// His count is his turret's, whatever it is; the turret keeps its own.
TEST_F(TurretMan, HeTakesAsManyHitsAsHisTurretNeeds) {
  for (int hits : {1, 5}) {
    SCOPED_TRACE(::testing::Message() << hits << " hits");
    RunStats::Reset();
    StartManned(hits);
    Frame();
    for (int i = 1; i < hits; ++i) ShootMan(Blue());
    EXPECT_EQ(man->pointsToBreak, 1);
    EXPECT_TRUE(man->isActive) << "one hit short";
    ShootMan(Blue());
    EXPECT_FALSE(man->isActive);
    EXPECT_EQ(RunStats::Current().menFelled, 1);
    EXPECT_EQ(turret->_pointsToBrake, hits);
  }
}

TEST_F(TurretMan, OnlyBulletsOfHisTurretsColourCount) {
  StartManned();
  Frame();
  // The id only has to differ from the turret's; Shoot stores it on the bullet and leaves the
  // material alone.
  const engine::Handle<Bullet> b = ShootMan(Blue() + 1);
  EXPECT_EQ(man->pointsToBreak, 3);
  EXPECT_FALSE(man->_fx->isPlaying());
  ASSERT_TRUE(b);
  EXPECT_NE(b->gameObject().GetComponent<engine::Collider>(), nullptr) << "another colour keeps its collider";
  EXPECT_NEAR(b->rb->velocity().z, kSpeed, 1e-3f);
  // An untagged bullet (one a shield is handling) does not count either.
  Bullet& held = Shoot(man->transform().position() + Vec3{0, 1.2f, -3}, {0, 0, 1}, kSpeed, Blue());
  // Set before any frame runs, so the tag is already in place when the bullet reaches his trigger.
  held.gameObject().tag = "Untagged";
  Frames(40);
  EXPECT_EQ(man->pointsToBreak, 3);
  EXPECT_TRUE(man->isActive);
}

TEST_F(TurretMan, ABulletBeforeHisFirstFrameDoesNotFellHim) {
  // The physics steps of a frame run before the start steps; his count is still unset then.
  StartManned();
  Bullet& b = Shoot(man->transform().position() + Vec3{0, 1.2f, 0}, {0, 0, 1}, kSpeed, Blue());
  // Called by hand, since no frame has run yet. The bullet also sits at the height where
  // ShootMan's bullets cross him, so the physics step of the next Frame runs with it there before
  // his count is taken.
  man->OnTriggerEnter(*b.gameObject().GetComponent<engine::Collider>());
  EXPECT_TRUE(man->isActive);
  EXPECT_EQ(Services::points, 0);
  Frame();
  EXPECT_EQ(man->pointsToBreak, 3);
}

TEST_F(TurretMan, AFallenMansTurretFiresNoMoreWithTheRunnerInRange) {
  for (bool felled : {false, true}) {
    SCOPED_TRACE(felled ? "man felled" : "man standing");
    // SetUp runs once per test, not once per pass, so the counters are cleared here for the second
    // man.
    RunStats::Reset();
    StartManned();
    Frame();
    if (felled)
      for (int i = 0; i < 3; ++i) ShootMan(Blue());
    ASSERT_EQ(man->isActive, !felled);
    // Taken after the felling shots, which step 3 x 40 = 120 frames, so that anything fired during
    // them stays out of the comparison.
    const int firedBefore = RunStats::Current().bulletsFired;
    PlaceRunner(turret->transform().position() + Vec3{0, 0, -7});
    // Two seconds, longer than the one-second default pause between bursts, so a turret merely
    // waiting for its next burst would show up.
    Frames(100);
    if (felled) {
      EXPECT_EQ(RunStats::Current().bulletsFired, firedBefore);
      // No entity may still hold a pending shot, which could otherwise fire later.
      EXPECT_EQ(Count<FireData>(), 0);
    } else {
      EXPECT_GT(RunStats::Current().bulletsFired, firedBefore) << "in range: the control fires";
    }
  }
}

// A standing man's bones are in the physics world only while the camera is near him and has not
// passed him: far down the course, and once passed, neither their bodies nor their colliders are;
// passed once, they stay out. His trigger stays on throughout.
TEST_F(TurretMan, AStandingMansBonesAreInThePhysicsOnlyWhileTheCameraIsNearAndBeforeHim) {
  StartManned();
  engine::Transform& eye = engine::Camera::main(*scene)->transform();
  eye.SetRotation(engine::Quat::Identity());
  const float z = man->transform().position().z;
  struct Case {
    float cameraZ;  // relative to the man, along the course
    bool in;
  };
  for (const Case c : {Case{-TurelMan::kJoinDistance - 20, false}, Case{-TurelMan::kJoinDistance + 10, true},
                       Case{-5, true}, Case{3, false}, Case{-5, false}}) {
    SCOPED_TRACE(c.cameraZ);
    eye.SetPosition({0, 3, z + c.cameraZ});
    Frame();
    EXPECT_EQ(man->bonesInWorld(), c.in);
    for (auto& bone : man->bones) {
      EXPECT_EQ(bone->enabled(), c.in) << bone->gameObject().name;
      EXPECT_EQ(bone->gameObject().GetComponent<engine::Collider>()->enabled(), c.in) << bone->gameObject().name;
      EXPECT_TRUE(bone->isKinematic);
    }
    EXPECT_TRUE(man->gameObject().GetComponent<engine::Collider>()->enabled()) << "his trigger stays";
  }
}

// Felled while his bones are out of the physics world, he falls all the same.
TEST_F(TurretMan, AManFelledFromAfarFallsAsOneNear) {
  StartManned();
  engine::Transform& eye = engine::Camera::main(*scene)->transform();
  eye.SetRotation(engine::Quat::Identity());
  eye.SetPosition({0, 3, man->transform().position().z - TurelMan::kJoinDistance - 20});
  Frame();
  ASSERT_FALSE(man->bonesInWorld());
  const float hips = man->bones[0]->position().y;
  for (int hit = 0; hit < 3; ++hit) ShootMan(Blue());
  ASSERT_FALSE(man->isActive);
  EXPECT_TRUE(man->bonesInWorld());
  for (auto& bone : man->bones) {
    EXPECT_TRUE(bone->enabled() && !bone->isKinematic) << bone->gameObject().name;
    EXPECT_TRUE(bone->gameObject().GetComponent<engine::Collider>()->enabled()) << bone->gameObject().name;
  }
  EXPECT_NE(man->bones[0]->position().y, hips) << "his body moves under physics";
}

// A fallen man falls on under physics while any of him is in view; once the camera has passed
// every bone by more than its size, his bodies are switched off where they lie, colliders kept.
TEST_F(TurretMan, AFallenManIsPutToRestOnceTheCameraHasPassedHim) {
  StartManned();
  Frame();
  for (int hit = 0; hit < 3; ++hit) ShootMan(Blue());
  ASSERT_FALSE(man->isActive);
  engine::Camera* camera = engine::Camera::main(*scene);
  ASSERT_NE(camera, nullptr);
  engine::Transform& eye = camera->transform();
  eye.SetRotation(engine::Quat::Identity());  // looking along +z, the course's way
  auto farthest = [&] {
    float z = -1e9f;
    for (auto& bone : man->bones) z = std::max(z, bone->position().z);
    return z;
  };
  struct Case {
    float past;  // how far the camera is past his farthest bone along the course
    bool rests;
  };
  for (const Case c : {Case{-8, false}, Case{0, false}, Case{0.8f, false}, Case{1.5f, true}}) {
    SCOPED_TRACE(c.past);
    Frames(30);
    eye.SetPosition({0, 3, farthest() + c.past});
    Frame();
    EXPECT_EQ(man->resting(), c.rests);
    for (auto& bone : man->bones) EXPECT_EQ(bone->enabled(), !c.rests) << bone->gameObject().name;
  }
  // At rest he lies still as the static solids he is now made of.
  std::vector<Vec3> lying;
  for (auto& bone : man->bones) lying.push_back(bone->position());
  eye.SetPosition({0, 3, farthest() - 20});
  Frames(30);
  for (size_t i = 0; i < lying.size(); ++i) {
    EXPECT_EQ(man->bones[i]->position(), lying[i]);
    EXPECT_FALSE(man->bones[i]->enabled()) << "put to rest for good, even back in view";
    EXPECT_TRUE(man->bones[i]->gameObject().GetComponent<engine::Collider>()->enabled());
  }
}

TEST_F(TurretMan, AManWhoseTurretIsBrokenCanStillBeFelled) {
  StartManned();
  Frame();
  // Broken only after the first frame, when the man has already taken his own count of 3.
  for (int i = 0; i < 3; ++i) turret->DistructionProgress();
  ASSERT_FALSE(turret->isCount);
  ASSERT_EQ(Services::points, turret->points);
  for (int i = 0; i < 3; ++i) ShootMan(Blue());
  EXPECT_FALSE(man->isActive);
  EXPECT_EQ(Services::points, turret->points + man->points);
  EXPECT_EQ(RunStats::Current().menFelled, 1);
}

TEST_F(TurretMan, TheSummaryCountsMenOnActiveObjectsAndTheFelled) {
  StartManned();
  EXPECT_EQ(RunStats::Current().menTotal, 1) << "the man of an inactive turret is not part of the run";
  Frame();
  for (int i = 0; i < 3; ++i) ShootMan(Blue());
  const std::string line = DescribeRun(0);
  EXPECT_TRUE(line.ends_with(", \"men\": {\"total\": 1, \"felled\": 1}, \"bonus_points\": 0}")) << line;
}

TEST_F(TurretMan, ATargetLeavesInTheFirstFrameItsBodyIsLoose) {
  StartManned();
  auto marker = [&](const char* holder) -> engine::Handle<engine::GameObject> {
    return scene->FindByPath(std::string(holder) + "/Marker");
  };
  // All three are looked up before the first frame, because that frame already removes the one
  // under "Loose".
  const auto loose = marker("Loose"), held = marker("Held"), doomed = marker("Doomed");
  ASSERT_TRUE(loose && held && doomed);
  Frame();
  EXPECT_FALSE(loose) << "loose from the start: gone in its first frame";
  EXPECT_TRUE(held);
  Frames(30);
  EXPECT_TRUE(held) << "stays while its body is kinematic";
  scene->FindByPath("Held")->GetComponent<engine::Rigidbody>()->SetKinematic(false);
  // Releasing the body removes nothing by itself; the target notices in its next frame.
  EXPECT_TRUE(held);
  Frame();
  EXPECT_FALSE(held) << "gone in the first frame after release";
  // A body destroyed outright leaves nothing to mark.
  EXPECT_TRUE(doomed);
  scene->Destroy(scene->FindByPath("Doomed/Body"));
  Frame();
  EXPECT_FALSE(doomed);
}

// A plain TEST without the fixture's SetUp, so it has to register the component types itself.
TEST(TurretManLoad, TheLoaderNamesWhatAManOrTargetLacks) {
  RegisterEverything();
  struct Case {
    const char* where;
    const char* message;
  };
  // "/NoParts/Man" appears three times: the loader has to report each missing part of one object
  // instead of stopping at the first.
  const Case cases[] = {
      {"/FewBones/Man", "'bones' needs at least 8"},
      {"/EmptyBone/Man", "'bones[5]' must be set"},
      {"/LooseBone/Man", "'bones[8]' must start kinematic"},
      {"/NoTurret/Man", "'_turel' must be set"},
      {"/NoParts/Man", "'_animator' must be set"},
      {"/NoParts/Man", "'_fx' must be set"},
      {"/NoParts/Man", "'spineRot' must be set"},
      {"/SolidBody/Man", "needs a trigger collider on his own object"},
      {"/Blind", "'trigger' must be set"},
  };
  engine::SceneLoader loader(TurretAssetsDir());
  engine::SceneLoadResult r = loader.Load("testdata/scenes/broken/Men.json");
  EXPECT_FALSE(r.scene);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    bool found = false;
    // One error must hold both path and message. The colon added to the path marks its end, so
    // "/Blind" does not match an object beneath it.
    for (const std::string& e : r.errors)
      found |= e.find(std::string(c.where) + ":") != std::string::npos && e.find(c.message) != std::string::npos;
    EXPECT_TRUE(found);
  }
  // On failure the full error list is printed, which shows how the actual wording differs.
  if (::testing::Test::HasFailure())
    for (const std::string& e : r.errors) ADD_FAILURE() << e;
}

}  // namespace
}  // namespace Dravent::testing
