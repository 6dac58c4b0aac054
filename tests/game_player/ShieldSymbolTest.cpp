// Colour symbols on the shields: every colour file of the game names a shape of its own, each
// shield shows it on both faces, and the setting switches them at load and at run time.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/frame/ColourSymbols.h"
#include "game/player/Shield.h"

namespace Dravent::testing {
namespace {

using engine::Vec3;

// The test data with one generated scene: the runner carrying one shield of every colour file
// in the game's colours folder, so that a colour added later is covered without a new fixture.
class AllColours {
 public:
  AllColours() {
    data_ = fs::temp_directory_path() / ("deflect-all-colours-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(data_ / "scenes");
    for (const auto& e : fs::directory_iterator(fs::path(DEFLECT_TEST_ASSETS) / "colors"))
      files.push_back("colors/" + e.path().filename().string());
    std::sort(files.begin(), files.end());
    std::string list;
    for (const std::string& f : files) list += (list.empty() ? "\"" : ", \"") + f + "\"";
    std::ofstream(data_ / "scenes" / "AllColours.json")
        << R"({"name": "AllColours", "objects": [{"name": "Start", "tag": "Respawn"},
             {"template": "templates/Runner.json", "overrides": {"Ring": {"fields": {"PlayerShields": {"colors": [)"
        << list << R"(]}}}}}, {"template": "templates/CameraRig.json"}, {"template": "templates/InputController.json"},
             {"name": "Links", "components": [{"type": "SceneObjects", "fields": {"player": "/Runner"}}]}]})";
    assets_ = std::make_unique<AssetsWithTestData>(DEFLECT_TEST_ASSETS, data_);
  }
  ~AllColours() {
    assets_.reset();
    std::error_code ec;
    fs::remove_all(data_, ec);
  }
  std::string dir() const { return assets_->path(); }
  std::vector<std::string> files;

 private:
  fs::path data_;
  std::unique_ptr<AssetsWithTestData> assets_;
};

class ShieldSymbols : public LevelFixture {
 protected:
  void TearDown() override {
    LevelFixture::TearDown();
    SetColourSymbols(false);  // the setting outlives scenes; the next test starts from the default
  }
  // A shield's symbols: its children named "Symbol".
  static std::vector<engine::GameObject*> SymbolsOf(const Shield& s) {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* c : s.transform().children())
      if (c->gameObject().name == "Symbol") out.push_back(&c->gameObject());
    return out;
  }
  std::vector<engine::GameObject*> AllSymbols() {
    std::vector<engine::GameObject*> out;
    for (auto& s : player->playerShields->_shields)
      for (engine::GameObject* g : SymbolsOf(*s)) out.push_back(g);
    return out;
  }
};

TEST_F(ShieldSymbols, EveryColourFileNamesAShapeOfItsOwnShownOnBothFacesOfItsShield) {
  const AllColours all;
  ASSERT_EQ(all.files.size(), 7u);
  assetsDir = all.dir();
  SetColourSymbols(true);
  Start("AllColours.json", [](engine::Scene&) {});
  auto& shields = player->playerShields->_shields;
  ASSERT_EQ(shields.size(), all.files.size());

  std::set<ColourSymbol> seen;
  for (size_t i = 0; i < shields.size(); ++i) {
    const Shield& s = *shields[i];
    SCOPED_TRACE(all.files[i]);
    EXPECT_NE(s.color->symbol, ColourSymbol::None);
    EXPECT_TRUE(seen.insert(s.color->symbol).second) << "another colour has " << ColourSymbolName(s.color->symbol);

    // One sign on each face, turned opposite ways, both in front of the shown plate.
    std::vector<engine::GameObject*> signs = SymbolsOf(s);
    ASSERT_EQ(signs.size(), 2u);
    const engine::Transform& shown = *s.transform().GetChild(0);
    const float half = 0.5f * shown.lossyScale().z;
    float facing = 0;
    for (engine::GameObject* g : signs) {
      EXPECT_TRUE(g->activeInHierarchy());
      const Vec3 local = s.transform().InverseTransformPoint(g->transform().position());
      EXPECT_GT(std::fabs(local.z), half);
      // The sign looks out of its face: its visible side (-z) points the way it sits.
      EXPECT_GT(engine::Dot(-g->transform().forward(), s.transform().TransformDirection({0, 0, local.z})), 0.0f);
      facing += engine::Dot(g->transform().forward(), s.transform().forward());
      // Drawn only: a collider or body here would change what every bullet meets.
      EXPECT_TRUE(g->GetComponentsInChildren<engine::Collider>(true).empty());
      EXPECT_TRUE(g->GetComponentsInChildren<engine::Rigidbody>(true).empty());
      EXPECT_FALSE(g->GetComponentsInChildren<engine::MeshRenderer>(true).empty());
    }
    EXPECT_NEAR(facing, 0.0f, 1e-4f);
    // The painted plate stays the first child and the rim the second, which the throw hides.
    EXPECT_EQ(shown.gameObject().name, "Visual");
    EXPECT_EQ(s.transform().GetChild(1)->gameObject().name, "Rim");
  }
}

TEST_F(ShieldSymbols, FollowTheSettingFromLoadAndWhenItIsSwitched) {
  for (bool atLoad : {false, true}) {
    SCOPED_TRACE(atLoad ? "on at load" : "off at load");
    SetColourSymbols(atLoad);
    Start();
    std::vector<engine::GameObject*> signs = AllSymbols();
    ASSERT_EQ(signs.size(), 2 * player->playerShields->_shields.size());
    for (bool now : {atLoad, !atLoad, atLoad}) {
      SetColourSymbols(now);
      EXPECT_EQ(ColourSymbolsOn(), now);
      Frame();
      for (engine::GameObject* g : signs) EXPECT_EQ(g->activeInHierarchy(), now);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(ShieldSymbols, AColourWithoutASymbolShowsNone) {
  SetColourSymbols(true);
  Start("Runner.json", [&](engine::Scene&) {
    auto plain = std::make_shared<BulletColor>();
    plain->id = 9;
    player->playerShields->colors = {plain, plain};
  });
  EXPECT_TRUE(AllSymbols().empty());
}

}  // namespace
}  // namespace Dravent::testing
