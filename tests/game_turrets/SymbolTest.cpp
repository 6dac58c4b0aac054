// Colour symbols on turrets and bullets: the turret's front plates carry its colour's shape,
// bullets fired while the setting is on carry one too, switching shows and hides them all, and
// a colour file that names no known shape does not load.
#include <vector>

#include "TurretFixture.h"
#include "engine/physics/Collider.h"
#include "game/frame/ColourSymbols.h"

namespace Dravent::testing {
namespace {

using engine::Vec3;

class Symbols : public TurretFixture {
 protected:
  void TearDown() override {
    TurretFixture::TearDown();
    SetColourSymbols(false);  // the setting outlives scenes; the next test starts from the default
  }
  static engine::GameObject* SymbolOf(const engine::Transform& t) {
    for (engine::Transform* c : t.children())
      if (c->gameObject().name == "Symbol") return &c->gameObject();
    return nullptr;
  }
  std::vector<Bullet*> Bullets() { return scene->FindObjectsOfType<Bullet>(); }
  // Runs frames with the runner in range until at least `more` new bullets are out; returns them.
  std::vector<Bullet*> Fire(size_t more) {
    const std::vector<Bullet*> before = Bullets();
    std::vector<Bullet*> fresh;
    for (int i = 0; i < 200 && fresh.size() < more; ++i) {
      Frame();
      fresh.clear();
      for (Bullet* b : Bullets())
        if (std::find(before.begin(), before.end(), b) == before.end()) fresh.push_back(b);
    }
    return fresh;
  }
};

TEST_F(Symbols, TheFrontPlatesShowTheColoursShapeFacingTheRunnerAtItsOwnSize) {
  SetColourSymbols(true);
  Start();
  ASSERT_EQ(turret->_symbolPlaces.size(), 2u);
  for (auto& place : turret->_symbolPlaces) {
    SCOPED_TRACE(place->gameObject().name);
    engine::GameObject* sign = SymbolOf(*place);
    ASSERT_TRUE(sign);
    EXPECT_TRUE(sign->activeInHierarchy());
    // In front of the plate's -z face and facing out of it.
    EXPECT_LT(place->InverseTransformPoint(sign->transform().position()).z, -0.5f);
    EXPECT_GT(engine::Dot(-sign->transform().forward(), place->TransformDirection({0, 0, -1})), 0.99f);
    // The plate is flattened (wider than high, thin); the sign keeps its round shape.
    const Vec3 s = sign->transform().lossyScale();
    EXPECT_NEAR(s.x, s.y, 1e-4f);
    EXPECT_LT(s.x, place->lossyScale().y);
    EXPECT_TRUE(sign->GetComponentsInChildren<engine::Collider>(true).empty());
  }
}

TEST_F(Symbols, BulletsFiredWhileTheSettingIsOnCarryTheSymbolAndSwitchingReachesEveryOne) {
  Start();
  PlaceRunner({0, 0, 5});
  engine::GameObject* plate = SymbolOf(*turret->_symbolPlaces[0]);
  ASSERT_TRUE(plate);
  EXPECT_FALSE(plate->activeInHierarchy());

  const std::vector<Bullet*> unmarked = Fire(2);
  ASSERT_GE(unmarked.size(), 2u);
  for (Bullet* b : unmarked) EXPECT_FALSE(SymbolOf(b->transform()));
  const size_t collidersPerBullet = unmarked[0]->gameObject().GetComponentsInChildren<engine::Collider>(true).size();

  SetColourSymbols(true);
  EXPECT_TRUE(plate->activeInHierarchy());
  const std::vector<Bullet*> marked = Fire(2);
  ASSERT_GE(marked.size(), 2u);
  for (Bullet* b : marked) {
    engine::GameObject* sign = SymbolOf(b->transform());
    ASSERT_TRUE(sign);
    EXPECT_TRUE(sign->activeInHierarchy());
    EXPECT_EQ(b->gameObject().GetComponentsInChildren<engine::Collider>(true).size(), collidersPerBullet);
  }

  SetColourSymbols(false);
  EXPECT_FALSE(plate->activeInHierarchy());
  for (Bullet* b : marked) EXPECT_FALSE(SymbolOf(b->transform())->activeInHierarchy());
  for (Bullet* b : Fire(1)) EXPECT_FALSE(SymbolOf(b->transform()));

  // Back on: the bullets still in flight show theirs again.
  SetColourSymbols(true);
  for (Bullet* b : marked)
    if (engine::GameObject* sign = SymbolOf(b->transform())) {
      EXPECT_TRUE(sign->activeInHierarchy());
    }
}

TEST_F(Symbols, AColourFileNamingNoKnownShapeDoesNotLoadAndTheMistakeListsTheShapes) {
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"testdata/colors/UnknownSymbol.json", "unknown symbol 'hexagon'"},
      {"testdata/colors/NumberSymbol.json", "must be a symbol name"},
  };
  engine::SceneLoader loader(TurretAssetsDir());
  engine::SceneLoadResult r = loader.Load("testdata/scenes/broken/Symbols.json");
  EXPECT_FALSE(r.scene);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    bool found = false;
    for (const std::string& e : r.errors)
      found |= e.find(c.file) != std::string::npos && e.find("symbol") != std::string::npos &&
               e.find(c.message) != std::string::npos &&
               e.find("circle, triangle, square, diamond, star, cross, ring") != std::string::npos;
    EXPECT_TRUE(found);
  }
  if (::testing::Test::HasFailure())
    for (const std::string& e : r.errors) ADD_FAILURE() << e;
}

}  // namespace
}  // namespace Dravent::testing
