// The aim helper line: shown on a shield of the turret's colour between turret and runner,
// hidden otherwise, removed near the turret, frozen while nothing runs, gone with the turret.
#include "TurretFixture.h"
#include "engine/render/LineRenderer.h"
#include "game/turrets/LinePointsPosition.h"

namespace Dravent::testing {
namespace {

using engine::Vec3;

class AimLine : public TurretFixture {
 protected:
  // A turret whose range reaches the runner at the start, so its first burst starts at once.
  void StartFiring(float range = 40) {
    Start("OneTurret.json", [&](engine::Scene&) { turret->_distToPlayer = range; });
    runTag = world->NewEntity();
    world->GetPool<RunTag>().Add(runTag);
  }
  bool Shown() { return turret->_line && turret->_line->gameObject().activeSelf(); }
  int runTag = 0;
};

struct SightCase {
  const char* name;
  int faced;     // colour id of the shield turned towards the turret
  float runnerZ; // the muzzle is near z = 10
  bool shown;
  float lift = 0;  // the faced shield raised by this much, out of the line from the muzzle
};

TEST_F(AimLine, ShowsOnlyOnAShieldOfItsColourWithinThirtyUnits) {
  const SightCase cases[] = {
      {"its colour", 1, 0, true},
      {"another colour", 0, 0, false},
      {"its colour, 33 units from the muzzle", 1, -25, false},
      {"its colour, lifted out of the line", 1, 0, false, 3},
  };
  for (const SightCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartFiring();
    FaceShield(c.faced);
    engine::Transform& faced = FrontShield().transform();
    faced.SetLocalPosition(faced.localPosition() + Vec3{0, c.lift, 0});
    PlaceRunner({0, 0, c.runnerZ});
    Frames(2);
    ASSERT_GE(Count<ActiveLinePool>(), 1) << "the burst made a line entry";
    EXPECT_EQ(Shown(), c.shown);
    if (!c.shown) continue;
    // From the shield, level at 0.9, towards where the shield sends the bullet back (the turret).
    const Vec3 q = FrontShield().transform().position();
    const engine::Transform& anchor = *turret->_line->_ReflHit;
    EXPECT_NEAR((anchor.position() - Vec3{q.x, 0.9f, q.z}).Magnitude(), 0.0f, 1e-4f);
    EXPECT_GT(engine::Dot(anchor.forward(), Vec3::Forward()), 0.99f);
    // The line runs from the anchor to its child, faded out at the far end.
    const engine::LineRenderer& r = *turret->_line->_lineRefl;
    EXPECT_NEAR((r.GetPosition(0) - anchor.position()).Magnitude(), 0.0f, 1e-4f);
    EXPECT_NEAR((r.GetPosition(1) - anchor.GetChild(0)->position()).Magnitude(), 0.0f, 1e-4f);
    EXPECT_EQ(r.startColor, turret->_color->color);
    EXPECT_EQ(r.endColor.a, 0.0f);
  }
}

// Off the middle of the course the line still starts at the shield and points one unit out
// along the way the shield sends a bullet from the muzzle back, that point's x then stretched by
// 1.1 about the world origin.
TEST_F(AimLine, OffTheMiddleTheLinePointsWhereTheShieldSendsTheBulletStretchedSideways) {
  StartFiring();
  FaceShield(1);
  PlaceRunner({2.5f, 0, 0});
  Frames(2);
  ASSERT_TRUE(Shown());
  const Vec3 muzzle = turret->_bulletStart->position();
  const Vec3 u = (player->transform().position() + Vec3{0, 0.5f, 0} - muzzle).Normalized();
  const engine::Transform& s = FrontShield().transform();
  const Vec3 q = s.position();
  const Vec3 back = engine::Reflect(-u, s.forward());  // level part of the return, reversed
  const Vec3 end{(q.x - back.x) * 1.1f, 0.9f, q.z - back.z};
  const engine::Transform& anchor = *turret->_line->_ReflHit;
  EXPECT_NEAR((anchor.position() - Vec3{q.x, 0.9f, q.z}).Magnitude(), 0.0f, 1e-4f);
  EXPECT_GT(engine::Dot(anchor.forward(), (end - anchor.position()).Normalized()), 0.99999f);
  // Unstretched, the line would point visibly elsewhere.
  const Vec3 plain{q.x - back.x, 0.9f, q.z - back.z};
  EXPECT_LT(engine::Dot(anchor.forward(), (plain - anchor.position()).Normalized()), 0.999f);
}

TEST_F(AimLine, ARunnerNearerThanFourUnitsRemovesTheLineForGood) {
  for (float dist : {3.9f, 4.0f}) {
    SCOPED_TRACE(::testing::Message() << "runner " << dist << " from the muzzle");
    StartFiring();
    world->GetPool<ActiveTag>().Del(turret->_entity);  // the turret itself stays quiet here
    // An entry as a burst makes it, from a muzzle at a spot where the distance is exact.
    engine::GameObject* muzzle = scene->CreateGameObject("Muzzle");
    muzzle->transform().SetPosition({0, 1.5f, 10});
    ActiveLinePool& entry = world->GetPool<ActiveLinePool>().Add(world->NewEntity());
    entry.line = turret->_line;
    entry.turel = &muzzle->transform();
    entry.colorId = 1;
    turret->_line->gameObject().SetActive(true);
    PlaceRunner({0, 1, 10 - dist});  // raised by 0.5 it is level with the muzzle
    Frame();
    const bool removed = dist < 4;
    EXPECT_EQ(Count<ActiveLinePool>(), removed ? 0 : 1);
    if (removed) {
      EXPECT_FALSE(Shown());
    }
  }
}

TEST_F(AimLine, WhileNothingRunsTheLineKeepsItsLastState) {
  StartFiring();
  FaceShield(1);
  Frames(2);
  ASSERT_TRUE(Shown());
  const Vec3 placed = turret->_line->_ReflHit->position();

  world->DelEntity(runTag);  // the run has ended
  FaceShield(0);
  PlaceRunner({1.5f, 0, -3});
  Frames(5);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(turret->_line->_ReflHit->position(), placed);

  world->GetPool<RunTag>().Add(world->NewEntity());
  Frame();
  EXPECT_FALSE(Shown()) << "running again, the red shield in front hides it";
}

TEST_F(AimLine, TheLineGoesWithTheTurretsSwitchOffAndItsEntriesAreSkipped) {
  StartFiring();
  FaceShield(1);
  Frames(2);
  ASSERT_TRUE(Shown());
  const int entries = Count<ActiveLinePool>();
  turret->Disactivate();
  Frames(3);
  EXPECT_FALSE(turret->_line);
  EXPECT_EQ(Count<ActiveLinePool>(), entries);
  PlaceRunner({0, 0, 8});  // near the muzzle: entries whose line is gone are not touched
  Frame();
  EXPECT_EQ(Count<ActiveLinePool>(), entries);
}

}  // namespace
}  // namespace Dravent::testing
