// The build list drives SceneManager; CheckScenes reports every mistake of a
// folder or build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestTypes.h"
#include "engine/assets/BuildList.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"

using namespace engine;
using namespace assets_test;

namespace {

class BuildListTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestTypes(); }
  void TearDown() override {
    SceneManager::Shutdown();
    Layers::Reset();
  }
};

TEST_F(BuildListTest, InstalledListLoadsScenesByIndexAndReportsTheCount) {
  std::string err;
  ASSERT_TRUE(InstallBuildList(Fixtures() + "/build.json", &err)) << err;
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
  EXPECT_EQ(Layers::NameToLayer("Input"), 13) << "the layer file beside the build file is loaded";
  ASSERT_TRUE(SceneManager::LoadSceneNow(1));
  Scene* s = SceneManager::GetActiveScene();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->name(), "Nested");
  EXPECT_EQ(s->buildIndex(), 1);
  EXPECT_TRUE(s->awake());
  // A load requested in a frame happens at its end.
  SceneManager::LoadScene(0);
  FrameLoop::Reset();
  FrameLoop::Frame(1 / 60.0f);
  ASSERT_TRUE(SceneManager::GetActiveScene());
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Loader");
  EXPECT_FALSE(SceneManager::LoadSceneNow(2));
}

TEST_F(BuildListTest, ASceneWithMistakesDoesNotStart) {
  auto dir = std::filesystem::temp_directory_path() / "deflect_buildlist_test";
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/Good.json", "scenes/Bad.json"]})";
  std::ofstream(dir / "scenes/Good.json") << R"({"objects": [{"name": "Fine"}]})";
  std::ofstream(dir / "scenes/Bad.json") << R"({"objects": [{"name": "Root", "components": [{"type": "Nope"}]}]})";
  std::string err;
  ASSERT_TRUE(InstallBuildList((dir / "build.json").string(), &err)) << err;
  ASSERT_TRUE(SceneManager::LoadSceneNow(0));
  EXPECT_FALSE(SceneManager::LoadSceneNow(1));
  ASSERT_TRUE(SceneManager::GetActiveScene());
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Good") << "the running scene stays when the next one is broken";
  std::filesystem::remove_all(dir);
}

TEST_F(BuildListTest, BrokenBuildFilesAreRefused) {
  auto dir = std::filesystem::temp_directory_path() / "deflect_buildlist_bad";
  std::filesystem::create_directories(dir);
  const std::pair<const char*, const char*> cases[] = {
      {"{\"scenes\": []}", "has no scenes"},
      {"{\"scenes\": [3]}", "scene 0 must be a file name"},
      {"{\"levels\": []}", "a build file is"},
      {"{\"scenes\": [", "bad JSON"},
  };
  for (auto& [text, message] : cases) {
    std::ofstream(dir / "build.json") << text;
    std::string err;
    EXPECT_FALSE(InstallBuildList((dir / "build.json").string(), &err)) << text;
    EXPECT_NE(err.find("build.json"), std::string::npos) << err;
    EXPECT_NE(err.find(message), std::string::npos) << err;
  }
  std::string err;
  EXPECT_FALSE(InstallBuildList((dir / "missing.json").string(), &err));
  EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
  std::filesystem::remove_all(dir);
}

TEST_F(BuildListTest, CheckScenesPassesAGoodFolderAndABuildFile) {
  std::ostringstream out;
  EXPECT_EQ(CheckScenes(Fixtures() + "/scenes/good", out), 0) << out.str();
  EXPECT_NE(out.str().find("0 mistake(s)"), std::string::npos) << out.str();
  std::ostringstream out2;
  EXPECT_EQ(CheckScenes(Fixtures() + "/build.json", out2), 0) << out2.str();
}

TEST_F(BuildListTest, CheckScenesFailsAFolderWithBrokenScenesAndNamesEachOne) {
  std::ostringstream out;
  EXPECT_EQ(CheckScenes(Fixtures() + "/scenes/broken", out), 1);
  const std::string text = out.str();
  for (const char* f : {"BadJson.json", "UnknownType.json", "MissingAsset.json", "BadOverride.json",
                        "WrongKindReference.json", "ManyMistakes.json"})
    EXPECT_NE(text.find(std::string("scenes/broken/") + f), std::string::npos) << f << "\n" << text;
  std::ostringstream missing;
  EXPECT_EQ(CheckScenes(Fixtures() + "/no/such/folder", missing), 1);
}

}  // namespace
