// Turrets aim and fire on the real templates: bursts, pauses, range, switching off, wiring.
#include <cmath>
#include <limits>
#include <vector>

#include "TurretFixture.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/turrets/BulletCatcher.h"
#include "game/turrets/LinePointsPosition.h"

namespace Dravent::testing {
namespace {

using engine::Vec3;

class Firing : public TurretFixture {
 protected:
  // Runs `seconds` and returns the times (from the first frame) of the frames that fired.
  std::vector<float> ShotTimes(float seconds) {
    std::vector<float> times;
    const int frames = static_cast<int>(std::lround(seconds / kDt));
    for (int i = 0; i < frames; ++i) {
      const int before = RunStats::Current().bulletsFired;
      Frame();
      for (int k = before; k < RunStats::Current().bulletsFired; ++k) times.push_back(static_cast<float>(i) * kDt);
    }
    return times;
  }
  // Aim vector length as the turret measures it.
  float AimLength() {
    const TurelData& t = world->GetPool<TurelData>().Get(turret->_entity);
    return (player->transform().position() + Vec3{0, 0.5f, 0} + t._offSet - t._bulletStart->position()).Magnitude();
  }
};

struct BurstCase {
  const char* name;
  int fireSeria;
  float shootDelay;
  float firePouse;
  int bullets;      // in one burst
  float nextBurst;  // seconds from the first shot to the next burst's first shot
};

TEST_F(Firing, BurstsFireTheirBulletsEvenlyAndPauseBetween) {
  const BurstCase cases[] = {
      {"defaults", 10, 0.1f, 1.0f, 11, 2.0f},
      {"one shot", 0, 0.1f, 1.0f, 1, 1.0f},
      {"slow", 3, 0.25f, 0.5f, 4, 1.25f},
      // Each shot takes a frame more than shootDelay, so with no pause added the burst outlasts
      // its cool-down: that cool-down ends mid-burst and only a second one follows.
      {"a burst longer than its pause", 5, 0.1f, 0.0f, 6, 1.0f},
  };
  for (const BurstCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start("OneTurret.json", [&](engine::Scene&) {
      turret->fireSeria = c.fireSeria;
      turret->_shootDelay = c.shootDelay;
      turret->firePouse = c.firePouse;
    });
    PlaceRunner({0, 0, 5});  // in range from the first frame, and kept there
    const std::vector<float> t = ShotTimes(c.nextBurst + 0.5f);
    ASSERT_GE(t.size(), static_cast<size_t>(c.bullets + 1));
    EXPECT_FLOAT_EQ(t[0], 0.0f);
    // A shot, then the countdown runs down and the frame that finds it out reloads: one shot
    // every shootDelay plus a frame (plus one more where float rounding leaves a tiny rest).
    for (int i = 1; i < c.bullets; ++i) {
      const float gap = t[static_cast<size_t>(i)] - t[static_cast<size_t>(i) - 1];
      EXPECT_GE(gap, c.shootDelay - 1e-4f) << i;
      EXPECT_LE(gap, c.shootDelay + 2 * kDt + 1e-4f) << i;
    }
    const float next = t[static_cast<size_t>(c.bullets)] - t[0];
    EXPECT_GE(next, c.nextBurst - 1e-4f);
    EXPECT_LE(next, c.nextBurst + 2 * kDt + 1e-4f);
  }
}

TEST_F(Firing, RangeIsStrictAndTheFirstShotLeavesInTheFrameTheRunnerComesIn) {
  for (bool justInside : {false, true}) {
    SCOPED_TRACE(justInside ? "just shorter than the range" : "exactly the range");
    Start();
    PlaceRunner({0, 0, 0});
    Frame();  // out of range: the tower turns to the runner; the muzzle then stays put along this line
    ASSERT_EQ(RunStats::Current().bulletsFired, 0);
    {
      auto& t = world->GetPool<TurelData>().Get(turret->_entity);
      const float d = AimLength();
      t._distToPlayer = justInside ? std::nextafter(d, std::numeric_limits<float>::infinity()) : d;
    }
    Frame();
    EXPECT_EQ(RunStats::Current().bulletsFired, justInside ? 1 : 0);
  }
}

TEST_F(Firing, TheTowerFollowsTheRunnerOutOfRangeButNotOnceSwitchedOff) {
  Start();
  const engine::Transform& tower = *turret->_tower;
  for (Vec3 at : {Vec3{-6, 0, -20}, Vec3{9, 0, -3}}) {
    PlaceRunner(at);
    // Measured from where the muzzle stood when the turret aimed (turning moves it).
    const Vec3 aim = (at + Vec3{0, 0.5f, 0} + turret->_offSet - turret->_bulletStart->position()).Normalized();
    Frame();
    EXPECT_GT(engine::Dot(tower.forward(), aim), 0.999f);
  }
  EXPECT_EQ(RunStats::Current().bulletsFired, 0);

  turret->Disactivate();
  const engine::Quat before = tower.rotation();
  PlaceRunner({-9, 0, 2});
  Frames(5);
  EXPECT_GT(std::fabs(engine::Dot(tower.rotation(), before)), 0.99999f);
  EXPECT_EQ(RunStats::Current().bulletsFired, 0);
}

TEST_F(Firing, ASwitchedOffTurretFiresNoMoreEvenMidBurst) {
  enum class Off { Disactivate, RunnerPasses };
  for (Off how : {Off::Disactivate, Off::RunnerPasses}) {
    SCOPED_TRACE(how == Off::Disactivate ? "Disactivate" : "the runner passes through its trigger");
    Start();
    PlaceRunner({0, 0, 5});
    Frames(20);  // a few shots into the burst
    const int fired = RunStats::Current().bulletsFired;
    ASSERT_GT(fired, 1);
    ASSERT_LT(fired, 11);
    const engine::Handle<engine::GameObject> line = &turret->_line->gameObject();
    if (how == Off::Disactivate) turret->Disactivate();
    else PlaceRunner(turret->transform().position() + Vec3{1.5f, 0, 0});  // inside the turret's own trigger
    Frames(2);
    EXPECT_FALSE(Active(*turret));
    EXPECT_FALSE(line) << "the aim line goes with the switch-off";
    const int after = RunStats::Current().bulletsFired;
    EXPECT_LE(after, fired + 1);  // the frame of the switch may still have shot
    PlaceRunner({0, 0, 5});
    Frames(200);
    EXPECT_EQ(RunStats::Current().bulletsFired, after);
    // The entity stays (game over deletes it); only its ActiveTag went.
    EXPECT_TRUE(world->GetPool<TurelData>().Has(turret->_entity));
  }
}

TEST_F(Firing, ABulletLeavesTheMuzzleInTheTurretsColourTowardsTheRunner) {
  Start();
  PlaceRunner({0, 0, 5});
  const Vec3 muzzle = turret->_bulletStart->position();
  Frame();
  ASSERT_EQ(RunStats::Current().bulletsFired, 1);
  Bullet* b = nullptr;
  for (engine::Transform* c : data.scene->transform().children())
    if (auto* x = c->gameObject().GetComponent<Bullet>()) b = x;
  ASSERT_NE(b, nullptr) << "bullets are made under the scene-objects holder";
  EXPECT_EQ(b->colorId, turret->_color->id);
  EXPECT_EQ(b->turelId, 0);
  EXPECT_EQ(b->rend->material().color, turret->_color->color);
  EXPECT_EQ(b->defaultFX->startColor, turret->_color->color);
  Frame();
  const Vec3 aim = (Vec3{0, 0.5f, 5} + turret->_offSet - muzzle).Normalized();
  // Impulse 10 on a body of mass 1, no gravity: 10 units a second along the aim.
  EXPECT_NEAR((b->rb->velocity() - aim * 10.0f).Magnitude(), 0.0f, 1e-3f);
  EXPECT_GT(engine::Dot(b->transform().forward(), aim), 0.9999f);
}

TEST_F(Firing, EveryActiveTurretGetsItsPlaceInTheListAsIdAndSoDoesItsCatcher) {
  Start("ThreeTurrets.json");
  std::vector<Turel*> found = scene->FindObjectsOfType<Turel>();
  ASSERT_EQ(found.size(), 3u);  // the inactive one is not wired
  EXPECT_EQ(RunStats::Current().turretsTotal, 3);
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(world->GetPool<TurelData>().Get(found[i]->_entity).id, static_cast<int>(i));
    EXPECT_EQ(found[i]->_catcher->turelID, static_cast<int>(i));
    EXPECT_EQ(found[i]->_catcher->world, world.get());
    EXPECT_TRUE(Active(*found[i]));
    // The colour reaches the painted parts and the muzzle effect.
    for (auto& r : found[i]->_colorRenderers) EXPECT_EQ(r->material().color, found[i]->_color->color);
    EXPECT_EQ(found[i]->_shootFX->startColor, found[i]->_color->color);
  }
}

}  // namespace
}  // namespace Dravent::testing
