// The mistakes a level author makes with numbers and switches that the game's code cannot make
// sense of, each written into a copy of a shipped level and checked as an author checks a level:
// --check-scenes refuses the level with one line that names the file, the object, the field,
// the value and the limit.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

using deflect_test::Result;
using deflect_test::Slurp;
using Json = nlohmann::json;

class AuthorMistakes : public deflect_test::ProgramRun {
 protected:
  AuthorMistakes() : ProgramRun("deflect_author_") {}

  // An assets folder of links to the project's, with folders of its own for the scenes and
  // configurations that a case writes.
  fs::path Assets() {
    if (fs::exists(tmp_ / "assets")) return tmp_ / "assets";
    const fs::path dir = LinkedAssets({"scenes"});
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "mine");
    // The levels' own folders (their materials) stay where the levels name them.
    for (const auto& e : fs::directory_iterator(fs::path(DEFLECT_TEST_ASSETS) / "scenes"))
      if (e.is_directory()) fs::create_symlink(e.path(), dir / "scenes" / e.path().filename());
    return dir;
  }
};

// The first instance of `file` in a scene's tree.
Json* InstanceOf(Json& node, const std::string& file) {
  if (node.is_object() && node.value("template", "") == file) return &node;
  for (const char* list : {"objects", "children"})
    if (node.is_object() && node.contains(list))
      for (Json& child : node[list])
        if (Json* found = InstanceOf(child, file)) return found;
  return nullptr;
}

TEST_F(AuthorMistakes, NumbersThatCannotMakeSenseAreRefusedNamingTheValueAndTheLimit) {
  const fs::path assets = Assets();
  const Json level = Json::parse(Slurp(fs::path(DEFLECT_TEST_ASSETS) / "scenes" / "Level1.json"));
  auto fields = [](const char* file, const char* type, Json values) {
    return [=](Json& scene, const fs::path&) { (*InstanceOf(scene, file))["fields"][type].update(values); };
  };
  struct Case {
    const char* name;
    std::function<void(Json& scene, const fs::path& assets)> twist;
    const char* said;  // on the line of the mistake
  };
  const Case table[] = {
      {"ShootSpeed", fields("templates/Turret.json", "Turel", {{"_shootSpeed", -10}}),
       "field 'Turel': '_shootSpeed' is -10, but must be above 0"},
      {"ShootDelay", fields("templates/Turret.json", "Turel", {{"_shootDelay", 0}}),
       "'_shootDelay' is 0, but must be above 0"},
      {"FireSeria", fields("templates/Turret.json", "Turel", {{"fireSeria", -1}}), "'fireSeria' is -1, but must be 0 or more"},
      {"Range", fields("templates/Turret.json", "Turel", {{"_distToPlayer", -5.5}}),
       "'_distToPlayer' is -5.5, but must be 0 or more"},
      {"WallHits", fields("templates/Wall.json", "Wall", {{"_pointsToBrake", 0}}),
       "'_pointsToBrake' is 0, but must be 1 or more"},
      {"BoatSpeed", fields("templates/MovingBlock.json", "MoveAB", {{"speed", -1}}), "'speed' is -1, but must be 0 or more"},
      {"FlockHeight", fields("templates/Birds.json", "BirdsAnchor", {{"m_hight", -3}}),
       "'m_hight' is -3, but must be 0 or more"},
      {"StartDelay",
       [](Json& scene, const fs::path&) {
         (*InstanceOf(scene, "templates/Screens.json"))["overrides"]["UI/Start"]["fields"]["StartMenu"]["delay"] = -1;
       },
       "'delay' is -1, but must be 0 or more"},
      // Half the bonus area's places switched off: the shields sent there would be out of sight.
      {"BonusPlaces",
       [](Json& scene, const fs::path&) {
         Json& o = (*InstanceOf(scene, "templates/Finish.json"))["overrides"];
         for (const char* place : {"BonusArea/ShieldPoses/Place1", "BonusArea/ShieldPoses/Place3",
                                   "BonusArea/ShieldPoses/Place5"})
           o[place]["active"] = false;
       },
       "the bonus area's shield place 'Place1' is inactive"},
      {"RunnerSpeed",
       [](Json& scene, const fs::path& dir) {
         Json config = Json::parse(Slurp(fs::path(DEFLECT_TEST_ASSETS) / "config" / "Configuration.json"));
         config["fields"]["playerSpeed"] = 0;
         std::ofstream(dir / "mine" / "RunnerSpeed.json") << config.dump(1);
         const std::string text = std::regex_replace(scene.dump(), std::regex("config/Configuration.json"),
                                                     "mine/RunnerSpeed.json");
         scene = Json::parse(text);
       },
       "mine/RunnerSpeed.json: 'playerSpeed' is 0, but must be above 0"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    Json scene = level;
    c.twist(scene, assets);
    const fs::path file = assets / "scenes" / (std::string(c.name) + ".json");
    std::ofstream(file) << scene.dump(1);
    Result r = Run({"--check-scenes", file.string()});
    EXPECT_EQ(r.code, 1) << r.out;
    const size_t at = r.out.find(c.said);
    if (at == std::string::npos) {
      ADD_FAILURE() << "not said: " << c.said << "\n" << r.out;
      continue;
    }
    const std::string line = r.out.substr(r.out.rfind('\n', at) + 1, r.out.find('\n', at) - r.out.rfind('\n', at) - 1);
    EXPECT_EQ(line.rfind("error: ", 0), 0u) << line;
    if (std::string(c.name) != "RunnerSpeed")
      EXPECT_NE(line.find("scenes/" + std::string(c.name) + ".json"), std::string::npos) << "blamed on the level\n" << line;
    EXPECT_NE(r.out.find("1 file(s) checked, 1 mistake(s)"), std::string::npos) << r.out;
  }
  // The level as it ships passes.
  std::ofstream(assets / "scenes" / "Level1.json") << level.dump(1);
  Result shipped = Run({"--check-scenes", (assets / "scenes" / "Level1.json").string()});
  EXPECT_EQ(shipped.code, 0) << shipped.out;
}

// The author's guide names every template an author can place, so that none is found only by
// reading the folder.
TEST(AuthorsGuide, NamesEveryTemplate) {
  const std::string guide = Slurp(DEFLECT_AUTHOR_GUIDE);
  for (const char* folder : {"templates", "templates/scenery"})
    for (const auto& e : fs::directory_iterator(fs::path(DEFLECT_TEST_ASSETS) / folder))
      if (e.path().extension() == ".json")
        EXPECT_NE(guide.find(e.path().filename().string()), std::string::npos) << e.path().filename();
}

}  // namespace
