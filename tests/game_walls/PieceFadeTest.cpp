// Loose pieces after a break: blasted while any wall breaks, lying out their delay, fading and
// shrinking for a second, destroyed with their entity; near the runner at once, and harmless.
#include <cmath>
#include <vector>

#include "WallFixture.h"
#include "engine/fx/ParticleSystem.h"

namespace Dravent::testing {
namespace {

class PieceFade : public WallFixture {
 protected:
  // Breaks a one-hit wall with a bullet on its middle brick; returns once the bullet is gone,
  // before the step that blasts.
  void Break(const std::string& wall) { FireAt(Brick(wall, "Brick2_3").transform().position()); }
  std::vector<WallPiece*> Pieces(const std::string& wall) {
    std::vector<WallPiece*> out;
    for (auto& p : WallAt(wall)._ruins) out.push_back(p.Get());
    return out;
  }
};

TEST_F(PieceFade, ASecondWallBreakingBlastsTheFirstWallsPiecesAgainAndPausesTheirFade) {
  Start();
  const Vec3 centreB = Object("WallB/Bricks").transform().position();
  const std::vector<WallPiece*> pieces = Pieces("WallB");
  Break("WallB");
  Frame(25);

  Break("WallC");
  ASSERT_GT(Count<ExplosionTag>(), 0);
  std::vector<float> delays;
  std::vector<Vec3> velocities;
  for (WallPiece* p : pieces) {
    delays.push_back(DataOf(*p)->delay);
    velocities.push_back(p->gameObject().GetComponent<engine::Rigidbody>()->velocity());
  }
  Frame();  // the blast step
  float outward = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(pieces[i]->gameObject().name);
    EXPECT_EQ(DataOf(*pieces[i])->delay, delays[i]) << "no piece fades in a blast step";
    const Vec3 away = (pieces[i]->transform().position() - centreB).Normalized();
    outward += engine::Dot(pieces[i]->gameObject().GetComponent<engine::Rigidbody>()->velocity() - velocities[i], away);
  }
  // The same measure over the next, ordinary step: gravity, contacts and drag alone.
  for (size_t i = 0; i < pieces.size(); ++i) velocities[i] = pieces[i]->gameObject().GetComponent<engine::Rigidbody>()->velocity();
  Frame();
  float ordinary = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Vec3 away = (pieces[i]->transform().position() - centreB).Normalized();
    ordinary += engine::Dot(pieces[i]->gameObject().GetComponent<engine::Rigidbody>()->velocity() - velocities[i], away);
    EXPECT_NEAR(DataOf(*pieces[i])->delay, delays[i] - kDt, 1e-4f) << "the fade goes on after the blast";
  }
  // Thrown outwards from their own wall's centre (the second wall is 20 units off, beyond the
  // blast's reach): a push of metres per second in one step, far above an ordinary step's.
  const float n = static_cast<float>(pieces.size());
  EXPECT_GT(outward / n, 1.0f);
  EXPECT_GT(outward / n, 5 * std::fabs(ordinary / n));
}

TEST_F(PieceFade, PiecesNearTheRunnerFadeAtOnceAndNoLongerKill) {
  Start();
  const std::vector<WallPiece*> pieces = Pieces("WallB");
  Break("WallB");
  Frame(40);  // blasted, lying, well inside their delay

  engine::Transform& runner = data.scene->player->transform();
  WallPiece& near = *pieces[0];
  runner.SetPosition(near.transform().position() + Vec3{0, 0, -3});
  std::vector<float> distances;
  for (WallPiece* p : pieces) distances.push_back((p->transform().position() - runner.position()).Magnitude());
  Frame();
  int closeOnes = 0, farOnes = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (std::fabs(distances[i] - 5.0f) < 0.3f) continue;  // moved across the line in the step
    SCOPED_TRACE(pieces[i]->gameObject().name);
    const WallPieceData& d = *DataOf(*pieces[i]);
    if (distances[i] < 5) {
      ++closeOnes;
      EXPECT_LT(d.t, 1.0f);
      EXPECT_TRUE(pieces[i]->gameObject().CompareTag("Untagged"));
      EXPECT_EQ(pieces[i]->gameObject().layer(), 11);
    } else {
      ++farOnes;
      EXPECT_EQ(d.t, 1.0f);
      EXPECT_TRUE(pieces[i]->gameObject().CompareTag("Wall"));
    }
  }
  EXPECT_GT(closeOnes, 0);
  EXPECT_GT(farOnes, 0);

  // Running into the fading piece is harmless; into an intact wall it is not.
  runner.SetPosition(near.transform().position() + Vec3{0, -0.5f, 0});
  Frame(3);
  EXPECT_EQ(Count<GameOverTag>(), 0);
  runner.SetPosition(Brick("WallC", "Brick0_3").transform().position() + Vec3{0, -0.25f, 0});
  Frame(3);
  EXPECT_GE(Count<GameOverTag>(), 1);
}

TEST_F(PieceFade, APieceWithoutDelayFadesInTheFirstStepAfterItsRelease) {
  Start([&](engine::Scene&) { Brick("WallA", "Brick0_3").delay = 0; });
  WallPiece& piece = Brick("WallA", "Brick0_3");
  FireAt(piece.transform().position());
  ASSERT_TRUE((Has<WallPiece, ActiveTag>(piece)));
  EXPECT_EQ(DataOf(piece)->t, 1.0f);
  Frame();
  EXPECT_NEAR(DataOf(piece)->t, 1 - kDt, 1e-5f);
  EXPECT_NEAR(piece.gameObject().GetComponent<engine::Renderer>()->material().color.a, 1 - kDt, 1e-5f);
  EXPECT_TRUE(piece.gameObject().CompareTag("Untagged"));
}

// After the blast step a piece lies for its delay, fades for a second, and goes.
struct TimelineCase {
  float delay;
};

TEST_F(PieceFade, ABrokenWallsPieceLiesFadesAndIsDestroyed) {
  for (const TimelineCase c : {TimelineCase{3}, TimelineCase{0.5f}, TimelineCase{0}}) {
    SCOPED_TRACE(::testing::Message() << "delay " << c.delay);
    TearDown();
    SetUp();
    Start([&](engine::Scene&) {
      for (WallPiece* p : Pieces("WallB")) p->delay = c.delay;
    });
    WallPiece& piece = Brick("WallB", "Brick4_0");
    const engine::Handle<engine::GameObject> go = &piece.gameObject();
    const engine::Handle<engine::ParticleSystem> dust = piece.gameObject().GetComponentInChildren<engine::ParticleSystem>();
    const Vec3 size = piece.transform().lossyScale();
    Break("WallB");
    int e = 0;
    ASSERT_TRUE(EntityOf(piece, &e));

    int step = 0, fadeStart = -1, gone = -1;
    bool checkedHalf = false;
    while (gone < 0 && step < 400) {
      Frame();
      ++step;
      if (!go) {
        gone = step;
        break;
      }
      const WallPieceData& d = *DataOf(piece);
      if (fadeStart < 0 && d.t < 1) {
        fadeStart = step;
        EXPECT_TRUE(go->CompareTag("Untagged"));
      }
      if (!checkedHalf && d.t < 0.5f) {
        checkedHalf = true;
        // Shrunk in proportion: a flat brick stays flat as it goes.
        const Vec3 s = go->transform().localScale();
        EXPECT_NEAR(s.x / size.x, d.t, 1e-3f);
        EXPECT_NEAR(s.y / size.y, d.t, 1e-3f);
        EXPECT_NEAR(go->GetComponent<engine::Renderer>()->material().color.a, d.t, 1e-5f);
      }
    }
    const int lying = static_cast<int>(std::lround(c.delay / kDt));
    EXPECT_NEAR(fadeStart, 1 + lying + 1, 1) << "released and blasted in step 1, then lies";
    EXPECT_NEAR(gone - fadeStart, 51, 2) << "fades for one second, then goes";
    EXPECT_TRUE(checkedHalf);
    EXPECT_FALSE(world->IsAlive(e) && world->GetPool<WallPieceData>().Has(e)) << "the entity goes with it";
    EXPECT_FALSE(dust) << "its dust goes with it";
  }
}

}  // namespace
}  // namespace Dravent::testing
