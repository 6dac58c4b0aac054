// A turret's catcher takes back its own returned bullets; hits on its pieces break it once.
#include "TurretFixture.h"
#include "engine/fx/ParticleSystem.h"
#include "game/turrets/BulletCatcher.h"
#include "game/walls/WallPiece.h"

namespace Dravent::testing {
namespace {

using engine::Vec3;

// Shoots bullets at a standing turret and follows what becomes of bullet, pieces and points. A
// caught bullet is first given a shrink entry and is destroyed when its time is up; a hit on a
// piece instead counts towards breaking the turret, which pays its points once. Bullets and the
// aim line are watched through handles, which turn false when their object is gone.
// Services::points is static, so it carries over from one turret to the next unless reset.
class CatcherAndBreak : public TurretFixture {};

TEST_F(CatcherAndBreak, TheCatcherShrinksAndRemovesOnlyItsOwnTurretsBullets) {
  for (int turelId : {0, 1}) {
    const bool own = turelId == 0;
    SCOPED_TRACE(own ? "its own turret's bullet" : "another turret's bullet");
    Start();
    // Through the catcher's volume above the turret's pieces.
    const Vec3 centre = turret->transform().position();
    Bullet& b = Shoot(centre + Vec3{-4, 2.4f, 0}, {1, 0, 0}, 10, 7, turelId);
    const engine::Handle<Bullet> h(&b);
    int frames = 0;
    // Ends at the catch, seen as the first shrink entry, or after 40 frames. The other turret's
    // bullet must use up all 40, which shows it flew on untouched.
    while (Count<LerpScaleData>() == 0 && frames < 40) {
      Frame();
      ++frames;
    }
    if (!own) {
      EXPECT_EQ(frames, 40);
      ASSERT_TRUE(h);
      EXPECT_EQ(h->transform().localScale(), Vec3(1, 1, 1));
      EXPECT_TRUE(turret->_catcher->gameObject().CompareTag("Catcher"));
      continue;
    }
    ASSERT_LT(frames, 40);
    EXPECT_TRUE(turret->_catcher->gameObject().CompareTag("Untagged"));
    Frames(12);  // about 0.25 s into the shrink
    ASSERT_TRUE(h);
    // Halfway through the 0.5 s the scale should be near 0.5; the wide band allows for the frame
    // in which the catch fell.
    EXPECT_LT(h->transform().localScale().x, 0.7f);
    EXPECT_GT(h->transform().localScale().x, 0.3f);
    Frames(12);
    EXPECT_TRUE(h) << "still there just before 0.5 s";
    Frames(3);
    EXPECT_FALSE(h) << "gone 0.5 s after the catch";
    // Neither the shrink nor the timer may leave an entry behind once the bullet is gone.
    EXPECT_EQ(Count<LerpScaleData>() + Count<Timer<DestroyData>>(), 0);
  }
}

TEST_F(CatcherAndBreak, ThreeHitsOnItsPiecesBreakTheTurretOnceAndBlowThePiecesAway) {
  Start();
  const Vec3 c = turret->transform().position();
  // Taken before the shots, because the turret drops its line when it is switched off and could
  // not be asked for it afterwards.
  const engine::Handle<engine::GameObject> line = &turret->_line->gameObject();
  // Base, column, head: three different pieces, each hit by one bullet from the side.
  bool sparkSeen = false;
  for (float y : {0.2f, 0.85f, 1.5f}) {
    // Checked ahead of each shot, so the first two hits are shown to pay nothing.
    ASSERT_EQ(Services::points, 0);
    const engine::Handle<Bullet> h(&Shoot(c + Vec3{-4, y, 0}, {1, 0, 0}, 10, 1));
    for (int i = 0; i < 30; ++i) {
      Frame();
      // Looked for in every frame, since a spark removes itself and could be missed by a single
      // check at the end.
      for (engine::GameObject* r : scene->roots()) sparkSeen |= r->name == "Spark" && !r->IsDestroyed();
    }
    EXPECT_FALSE(h) << "a piece takes the bullet that hits it, at height " << y;
  }
  EXPECT_TRUE(sparkSeen) << "a bullet that breaks a piece leaves its spark behind";
  EXPECT_EQ(Services::points, 15);
  EXPECT_EQ(RunStats::Current().turretsBroken, 1);
  EXPECT_FALSE(Active(*turret));
  EXPECT_FALSE(line);
  // Every piece is let go and marked to be blown out.
  for (auto& piece : turret->_ruins) {
    int e = 0;
    // The piece's entity must still be alive after the turret has gone inactive, as the tags that
    // blow the piece out sit on it.
    ASSERT_TRUE(world->Unpack(piece->_kept, &e));
    EXPECT_TRUE(world->GetPool<ActiveTag>().Has(e)) << piece->gameObject().name;
    EXPECT_TRUE(world->GetPool<ExplosionTag>().Has(e)) << piece->gameObject().name;
  }
  Frames(40);
  int sparks = 0;
  for (engine::GameObject* r : scene->roots()) sparks += r->name == "Spark" && !r->IsDestroyed();
  EXPECT_EQ(sparks, 0) << "a spark removes itself once played out";

  // A further hit on a piece not yet counted changes nothing.
  const engine::Handle<Bullet> h(&Shoot(c + Vec3{-4, 0.55f, 0}, {1, 0, 0}, 10, 1));
  Frames(30);
  EXPECT_FALSE(h);
  EXPECT_EQ(Services::points, 15);
  EXPECT_EQ(RunStats::Current().turretsBroken, 1);
}

TEST_F(CatcherAndBreak, PointsComeWithTheLastCountedHitOnly) {
  struct Case {
    int pointsToBrake, calls, points;
  };
  // With 3 to break, 2 hits pay nothing and the third pays 15; hits 4 to 6 add nothing, so 6 calls
  // still give 15.
  const Case cases[] = {{3, 2, 0}, {3, 3, 15}, {3, 6, 15}, {1, 1, 15}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.pointsToBrake << " to break, " << k.calls << " hits");
    Services::points = 0;
    Start("OneTurret.json", [&](engine::Scene&) { turret->_pointsToBrake = k.pointsToBrake; });
    // Called directly, without bullets, so the count of hits is exact.
    for (int i = 0; i < k.calls; ++i) turret->DistructionProgress();
    EXPECT_EQ(Services::points, k.points);
    EXPECT_EQ(Active(*turret), k.points == 0);
  }
}

}  // namespace
}  // namespace Dravent::testing
