// Walls and staged walls breaking under real bullets: what counts as a hit, when a wall breaks,
// what it awards and what it lets go.
#include <set>
#include <utility>
#include <vector>

#include "WallFixture.h"
#include "engine/core/Layers.h"
#include "engine/fx/ParticleSystem.h"

namespace Dravent::testing {
namespace {

class WallBreaking : public WallFixture {};

Vec3 PositionOf(WallPiece& p) { return p.transform().position(); }

TEST_F(WallBreaking, StartUpArmsTheWallsOnActiveObjectsAndCountsThem) {
  Start();
  EXPECT_EQ(RunStats::Current().wallsTotal, 4);  // WallA, WallB, WallC and the staged wall
  EXPECT_TRUE(WallAt("WallA").isCount);
  EXPECT_FALSE(WallAt("WallOff").isCount);
  EXPECT_EQ(Object("Staged").GetComponent<WallNew>()->_world, world.get());
  // Every brick of an armed wall has its entity, not yet released, and is held without a body:
  // its collider alone, a static solid, is what bullets and the runner meet.
  for (auto& piece : WallAt("WallA")._ruins) {
    EXPECT_TRUE(piece->_isCol);
    EXPECT_NE(DataOf(*piece), nullptr);
    EXPECT_FALSE((Has<WallPiece, ActiveTag>(*piece)));
    EXPECT_FALSE(piece->gameObject().GetComponent<engine::Rigidbody>()->enabled());
    EXPECT_EQ(piece->gameObject().GetComponent<engine::Collider>()->attachedRigidbody(), nullptr);
  }
  EXPECT_EQ(DataOf(*WallAt("WallOff")._ruins[0]), nullptr);
}

TEST_F(WallBreaking, TheThirdHitBreaksTheWallAndALateBulletCountsNothing) {
  Start();
  Wall& wall = WallAt("WallA");
  WallPiece& a = Brick("WallA", "Brick0_3");
  WallPiece& b = Brick("WallA", "Brick2_1");
  WallPiece& c = Brick("WallA", "Brick4_5");
  WallPiece& d = Brick("WallA", "Brick2_5");
  WallPiece& e = Brick("WallA", "Brick1_0");

  // The first two hits each knock out only the brick they hit.
  int expectedLeft = 2;
  for (WallPiece* hit : {&a, &b}) {
    SCOPED_TRACE(hit->gameObject().name);
    FireAt(PositionOf(*hit));
    EXPECT_EQ(wall._pointsToBrake, expectedLeft--);
    EXPECT_TRUE((Has<WallPiece, ActiveTag>(*hit)));
    EXPECT_FALSE((Has<WallPiece, ExplosionTag>(*hit)));
    Frame();
    EXPECT_FALSE(hit->gameObject().GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_TRUE(hit->gameObject().GetComponent<engine::Rigidbody>()->enabled()) << "released with its body on";
    EXPECT_EQ(hit->transform().parent(), nullptr);
    EXPECT_TRUE(c.gameObject().GetComponent<engine::Rigidbody>()->isKinematic) << "an unhit brick stays in place";
    EXPECT_EQ(Services::points, 0);
    EXPECT_NE(wall.gameObject().GetComponent<engine::Collider>(), nullptr);
  }

  // The third and a fourth bullet arrive together on two fresh bricks: one breaks the wall, the
  // other counts nothing; both are destroyed, as each is the first bullet on its brick.
  auto third = FireAt(PositionOf(c), false);
  auto fourth = FireAt(PositionOf(d), false);
  ASSERT_TRUE(StepUntil([&] { return !third && !fourth; }, 40));
  EXPECT_EQ(Services::points, 10);
  EXPECT_EQ(RunStats::Current().wallsBroken, 1);
  EXPECT_FALSE(wall.isCount);
  EXPECT_EQ(wall.gameObject().GetComponent<engine::Collider>(), nullptr) << "the wall's own collider goes";

  // In the next step every brick is released and blasted.
  Frame();
  EXPECT_EQ(Count<ExplosionTag>(), 0);
  for (auto& piece : wall._ruins) {
    SCOPED_TRACE(piece->gameObject().name);
    auto* body = piece->gameObject().GetComponent<engine::Rigidbody>();
    EXPECT_TRUE((Has<WallPiece, ActiveTag>(*piece)));
    EXPECT_FALSE(body->isKinematic);
    EXPECT_EQ(piece->transform().parent(), nullptr);
    EXPECT_GT(body->velocity().Magnitude(), 1.0f) << "blown away from the wall's centre";
  }
  EXPECT_TRUE(e.gameObject().GetComponentInChildren<engine::ParticleSystem>()->isPlaying())
      << "a released brick puffs dust";

  Frame(20);
  EXPECT_EQ(Services::points, 10) << "points are awarded once";
  EXPECT_EQ(RunStats::Current().wallsBroken, 1);
}

TEST_F(WallBreaking, APieceCountsOnlyItsFirstBullet) {
  Start();
  Wall& wall = WallAt("WallA");
  WallPiece& a = Brick("WallA", "Brick0_3");  // no outward push: it drops and stays in its slot
  FireAt(PositionOf(a));
  Frame(15);
  ASSERT_EQ(wall._pointsToBrake, 2);

  auto second = Fire(PositionOf(a) + Vec3{0, 0, -2.5f}, {0, 0, 25});
  Frame(15);
  ASSERT_TRUE(second) << "a bullet on a piece already hit is not destroyed";
  EXPECT_LT(second->GetComponent<engine::Rigidbody>()->velocity().z, 20.0f) << "the bullet did meet the brick";
  EXPECT_EQ(wall._pointsToBrake, 2) << "the owner is not called again";
  EXPECT_EQ(Services::points, 0);
  scene->Destroy(second.Get());
}

// Hit by hit, the model on show and the stages whose debris is loose.
struct StageCase {
  int hit;
  int model;
  std::set<int> released;
  int points;
};

TEST_F(WallBreaking, AStagedWallShowsTheNextModelEverySecondHit) {
  Start();
  engine::GameObject& staged = Object("Staged");
  WallNew& wall = *staged.GetComponent<WallNew>();
  // Kept apart: the behaviour removes itself at the last model.
  const std::vector<engine::Handle<engine::GameObject>> models = wall.models;
  ASSERT_EQ(models.size(), 4u);
  // Debris by stage, and where each piece started.
  std::vector<std::vector<WallPieceNew*>> debris(4);
  std::vector<std::vector<Vec3>> start(4);
  for (int s = 0; s < 4; ++s)
    for (engine::Transform* t : models[s]->transform().Find("Debris")->children()) {
      debris[s].push_back(t->gameObject().GetComponent<WallPieceNew>());
      start[s].push_back(t->position());
    }
  // Low on the right, clear of every stage's debris until the last.
  const Vec3 aim = staged.transform().position() + Vec3{3.0f, 0.4f, 0};

  const std::vector<StageCase> cases = {
      {1, 0, {0}, 0},       {2, 1, {0, 1}, 0},       {3, 1, {0, 1}, 0},
      {4, 2, {0, 1, 2}, 0}, {5, 2, {0, 1, 2}, 0},    {6, 3, {0, 1, 2, 3}, 10},
  };
  const int otherPieces = world->Count<WallPieceData>();  // of the level's other walls
  for (const StageCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "hit " << c.hit);
    FireAt(aim);
    for (int m = 0; m < 4; ++m) EXPECT_EQ(models[m]->activeSelf(), m == c.model) << "model " << m;
    for (int s = 0; s < 4; ++s)
      for (WallPieceNew* p : debris[s]) {
        const bool loose = c.released.count(s) > 0;
        EXPECT_EQ((Has<WallPieceNew, ActiveTag>(*p)), loose) << p->gameObject().name << " of stage " << s;
        EXPECT_EQ(p->gameObject().CompareTag("Wall"), !loose) << "loose debris no longer kills";
        if (loose) {
          EXPECT_EQ(p->gameObject().layer(), 11);
        }
      }
    EXPECT_EQ(Services::points, c.points);
    // Each stage lets its debris go again at every later hit; a loose piece stays one record.
    size_t loosePieces = 0;
    for (int s : c.released) loosePieces += debris[s].size();
    EXPECT_EQ(world->Count<WallPieceData>() - otherPieces, static_cast<int>(loosePieces));
  }
  EXPECT_EQ(RunStats::Current().wallsBroken, 1);
  EXPECT_EQ(staged.GetComponent<WallNew>(), nullptr) << "the wall stops reacting";
  EXPECT_EQ(staged.GetComponent<engine::Collider>(), nullptr);

  // A later bullet passes where the wall was and counts nothing.
  auto late = Fire(aim + Vec3{0, 0, -2.5f}, {0, 0, 25});
  Frame(25);
  EXPECT_TRUE(late);
  EXPECT_GT(late->transform().position().z, staged.transform().position().z + 1);
  EXPECT_EQ(Services::points, 10);

  // Every piece has flown clear of where it sat.
  for (int s = 0; s < 4; ++s)
    for (size_t i = 0; i < debris[s].size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "stage " << s << " chunk " << i);
      EXPECT_GT((debris[s][i]->transform().position() - start[s][i]).Magnitude(), 0.5f);
    }
}

// What the player hears: a knock for the first bullet on each brick or on each stage of a staged
// wall, and the wall's crash once when it breaks.
TEST_F(WallBreaking, EveryCountedHitSoundsAPieceAndEveryBreakTheWallOnce) {
  Start();
  Services::sound.Reset();
  auto piecesAndWalls = [] {
    return std::pair{Services::sound.count(SoundId::PieceBreak), Services::sound.count(SoundId::WallBroken)};
  };
  WallPiece& a = Brick("WallA", "Brick0_3");
  FireAt(PositionOf(a));
  Frame(15);
  EXPECT_EQ(piecesAndWalls(), std::pair(1, 0));
  auto again = Fire(PositionOf(a) + Vec3{0, 0, -2.5f}, {0, 0, 25});  // on the brick already hit
  Frame(15);
  EXPECT_EQ(piecesAndWalls(), std::pair(1, 0));
  scene->Destroy(again.Get());
  FireAt(PositionOf(Brick("WallA", "Brick2_1")));
  FireAt(PositionOf(Brick("WallA", "Brick4_5")));
  Frame(20);  // the blast throws every brick; none of that is a hit
  EXPECT_EQ(piecesAndWalls(), std::pair(3, 1));

  engine::GameObject& staged = Object("Staged");
  const Vec3 aim = staged.transform().position() + Vec3{3.0f, 0.4f, 0};
  for (int hit = 1; hit <= 6; ++hit) FireAt(aim);
  Frame(20);
  EXPECT_EQ(piecesAndWalls(), std::pair(9, 2));
  EXPECT_EQ(Services::sound.count(SoundId::WallBroken), RunStats::Current().wallsBroken);
}

}  // namespace
}  // namespace Dravent::testing
