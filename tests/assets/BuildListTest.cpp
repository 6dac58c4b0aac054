// The build list drives SceneManager; CheckScenes reports every mistake of a
// folder or build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "TestTypes.h"
#include "engine/assets/BuildList.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "tests/support/Unprivileged.h"

using namespace engine;
using namespace assets_test;

namespace {

namespace fs = std::filesystem;

// Tests the path from a build file to running scenes, and the checker that reads the same files
// without a game. InstallBuildList reads the scene names and the layer file beside them, after
// which SceneManager loads scenes by their index in that list. CheckScenes takes a folder, a build
// file or one scene file, writes its report to a stream and returns 0 when it finds no mistake and
// 1 when it does. Component types must be registered before a scene is read, so SetUp does that
// first. CheckFolderTest builds on this fixture with a scratch folder holding one good scene, to
// which a test adds the files it needs.
class BuildListTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestTypes(); }
  void TearDown() override {
    // The active scene and the layer names are static state that outlives a test, so both are
    // cleared here; otherwise the next test could start with this one's scene or with names such
    // as "Input" already known.
    SceneManager::Shutdown();
    Layers::Reset();
  }
};

TEST_F(BuildListTest, InstalledListLoadsScenesByIndexAndReportsTheCount) {
  std::string err;
  ASSERT_TRUE(InstallBuildList(Fixtures() + "/build.json", &err)) << err;
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
  EXPECT_EQ(Layers::NameToLayer("Input"), 13) << "the layer file beside the build file is loaded";
  // LoadSceneNow swaps the scene within the call, so the checks can follow directly. The index is
  // the position in the build file's list, which the scene then reports as its buildIndex.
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
  // Indices run from 0 to count - 1. With two scenes, 2 is the first one past the end, and it is
  // refused with false.
  EXPECT_FALSE(SceneManager::LoadSceneNow(2));
}

TEST_F(BuildListTest, ASceneWithMistakesDoesNotStart) {
  auto dir = std::filesystem::temp_directory_path() / "deflect_buildlist_test";
  std::filesystem::create_directories(dir / "scenes");
  // The stream is a temporary that ends with the statement, which flushes and closes the file
  // before anything reads it back.
  std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/Good.json", "scenes/Bad.json"]})";
  // This scene has no "name" key, so the name "Good" expected further down comes from the file
  // name.
  std::ofstream(dir / "scenes/Good.json") << R"({"objects": [{"name": "Fine"}]})";
  std::ofstream(dir / "scenes/Bad.json") << R"({"objects": [{"name": "Root", "components": [{"type": "Nope"}]}]})";
  std::string err;
  // Installing succeeds although Bad.json uses an unknown component type: a listed scene's content
  // is judged when that scene is loaded, not when the list is installed.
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
  // Each pair is the text of a build file and a part of the message it must produce. Scenes are
  // counted from 0, so the empty name in second place is reported as scene 1. The scenes folder is
  // never created here, so what is refused is the build file itself and not a scene it names.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"scenes\": []}", "has no scenes"},
      {"{\"scenes\": [3]}", "scene 0 must be a file name"},
      {"{\"scenes\": [\"scenes/Loader.json\", \"\"]}", "scene 1 must be a file name"},
      {"{\"levels\": []}", "a build file is"},
      {"{\"scenes\": [", "bad JSON"},
      {"{\"scenes\": [\"scenes/Loader.json\"], \"music\": 1}", "unknown key 'music'"},
  };
  for (auto& [text, message] : cases) {
    // Opening the stream truncates the file, so each round replaces the text of the one before.
    std::ofstream(dir / "build.json") << text;
    std::string err;
    EXPECT_FALSE(InstallBuildList((dir / "build.json").string(), &err)) << text;
    EXPECT_NE(err.find("build.json"), std::string::npos) << err;
    EXPECT_NE(err.find(message), std::string::npos) << err;
  }
  // A build file that does not exist has a message of its own, apart from those for bad content.
  std::string err;
  EXPECT_FALSE(InstallBuildList((dir / "missing.json").string(), &err));
  EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
  std::filesystem::remove_all(dir);
}

TEST_F(BuildListTest, CheckScenesPassesAGoodFolderAndABuildFile) {
  std::ostringstream out;
  // The return value is meant as an exit code: 0 for a clean report. The report itself is attached
  // to the expectation, so a failure shows which mistake was found.
  EXPECT_EQ(CheckScenes(Fixtures() + "/scenes/good", out), 0) << out.str();
  EXPECT_NE(out.str().find("0 mistake(s)"), std::string::npos) << out.str();
  std::ostringstream out2;
  EXPECT_EQ(CheckScenes(Fixtures() + "/build.json", out2), 0) << out2.str();
}

TEST_F(BuildListTest, CheckScenesFailsAFolderWithBrokenScenesAndNamesEachOne) {
  std::ostringstream out;
  // The result stays 1 however many scenes are broken; it is not a count. The number and the names
  // of the mistakes are found in the text.
  EXPECT_EQ(CheckScenes(Fixtures() + "/scenes/broken", out), 1);
  const std::string text = out.str();
  for (const char* f : {"BadJson.json", "UnknownType.json", "MissingAsset.json", "BadOverride.json",
                        "WrongKindReference.json", "ManyMistakes.json"})
    EXPECT_NE(text.find(std::string("scenes/broken/") + f), std::string::npos) << f << "\n" << text;
  std::ostringstream missing;
  // A folder that does not exist fails the check. If it counted as an empty folder without
  // mistakes, a mistyped path would pass.
  EXPECT_EQ(CheckScenes(Fixtures() + "/no/such/folder", missing), 1);
}

// A scratch assets folder of the test's own, removed afterwards.
class CheckFolderTest : public BuildListTest {
 protected:
  void SetUp() override {
    BuildListTest::SetUp();
    // Process id and test name together keep the folder apart from those of other tests, also when
    // several test processes run at once.
    dir_ = fs::temp_directory_path() / ("deflect_check_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by a run that was cut short is cleared before
    // the new files go in.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "scenes");
    // The starting folder is valid as it stands, so a mistake that Check reports comes from what
    // the test itself added.
    Write("build.json", R"({"scenes": ["scenes/Good.json"]})");
    Write("scenes/Good.json", R"({"name": "Good", "objects": [{"name": "Root"}]})");
  }
  void TearDown() override {
    std::error_code ec;
    // A folder without permissions can't be listed or emptied, so the owner's rights are given
    // back before remove_all. The body runs before increment steps into the entry, so a locked
    // folder is open by the time the walk enters it. An error from permissions, as on a link, does
    // not end the walk: increment sets ec anew before the condition reads it.
    for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
    fs::remove_all(dir_);
    BuildListTest::TearDown();
  }
  // The file is closed when the statement ends, so it can be checked right away. The folder it
  // goes into must exist already, as a stream creates none; SetUp makes only scenes/.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  // Runs the check on the folder: its exit code, then what it printed.
  std::pair<int, std::string> Check(const fs::path& target) {
    std::ostringstream out;
    const int code = CheckScenes(target.string(), out);
    return {code, out.str()};
  }
  fs::path dir_;
};


// One scene file is checked as the game would load it, with the assets folder it lies in, so the
// names inside it (a template here) resolve from that folder; a template alone points to its folder.
TEST_F(CheckFolderTest, OneSceneFileIsCheckedWithTheAssetsFolderItLiesIn) {
  fs::create_directories(dir_ / "templates");
  Write("templates/T.json", R"({"object": {"name": "T"}})");
  Write("scenes/Uses.json", R"({"name": "Uses", "objects": [{"template": "templates/T.json"}]})");
  Write("scenes/Bad.json", R"({"name": "Bad", "objects": [{"name": "R", "components": [{"type": "NoSuchType"}]}]})");

  auto [good, goodText] = Check(dir_ / "scenes/Uses.json");
  EXPECT_EQ(good, 0) << goodText;
  EXPECT_NE(goodText.find("1 file(s) checked, 0 mistake(s)"), std::string::npos) << goodText;

  auto [bad, badText] = Check(dir_ / "scenes/Bad.json");
  EXPECT_EQ(bad, 1) << badText;
  EXPECT_NE(badText.find("scenes/Bad.json"), std::string::npos) << badText;
  EXPECT_NE(badText.find("NoSuchType"), std::string::npos) << badText;
  // Uses.json lies in the same folder, so its name in this report would mean that the whole folder
  // had been walked.
  EXPECT_EQ(badText.find("Uses.json"), std::string::npos) << "only the scene named is checked\n" << badText;

  auto [tmpl, tmplText] = Check(dir_ / "templates/T.json");
  EXPECT_EQ(tmpl, 1) << tmplText;
  EXPECT_NE(tmplText.find("is a template"), std::string::npos) << tmplText;
}

// Templates and objects past the limits of a load: a chain deeper than instances may nest (once
// a stack overflow at a few thousand files), trees of templates that multiply their objects,
// and objects nested deep across files. Each is one mistake that names the limit and the files,
// found at once; up to each limit the files load.
TEST_F(CheckFolderTest, TemplatesAndObjectsPastTheLoadLimitsAreOneMistakeNamingTheFiles) {
  fs::create_directories(dir_ / "t");
  // A scene holding the first of `files` templates, each holding `copies` instances of the next.
  auto templates = [&](const std::string& name, int files, int copies) {
    // The last file gets no children, which ends the chain. Objects add up by level: 16 files with
    // 2 copies make 1 + 2 + 4 + ... + 32768 = 65535 objects, past the limit of 50000, while 8
    // files make 255.
    for (int i = 0; i < files; ++i) {
      std::string children;
      for (int c = 0; i + 1 < files && c < copies; ++c)
        children += std::string(c ? ", " : "") + "{\"template\": \"t/" + name + std::to_string(i + 1) + ".json\"}";
      Write("t/" + name + std::to_string(i) + ".json",
            "{\"object\": {\"name\": \"N\", \"children\": [" + children + "]}}");
    }
    Write("scenes/" + name + ".json", "{\"objects\": [{\"template\": \"t/" + name + "0.json\"}]}");
  };
  // `inScene` objects nested in the scene, the last holding a template of `inTemplate` nested objects.
  auto nested = [&](const std::string& name, int inScene, int inTemplate) {
    // Wraps the innermost text in n objects, from the inside out; with n = 0 it comes back
    // unchanged.
    auto chain = [](int n, const std::string& innermost) {
      std::string s = innermost;
      for (int i = 0; i < n; ++i) s = "{\"name\": \"o\", \"children\": [" + s + "]}";
      return s;
    };
    // One level less is wrapped because the object "last" is a level itself. The template's root
    // takes the place of the instance in the scene, so the levels add up to inScene + inTemplate:
    // 30 + 34 = 64 still loads, 30 + 35 = 65 does not.
    Write("t/" + name + ".json", "{\"object\": " + chain(inTemplate - 1, "{\"name\": \"last\"}") + "}");
    Write("scenes/" + name + ".json",
          "{\"objects\": [" + chain(inScene, "{\"template\": \"t/" + name + ".json\"}") + "]}");
  };
  struct Case {
    std::string scene;
    std::string said;  // the one mistake, or "" when the scene loads
  };
  // Cases come in pairs around a limit: 16 nested instances load and 17 do not. Thousands shows
  // that a far longer chain stops at the same place, since files 0 to 15 are the 16 allowed and
  // Thousands16 is the first one too many.
  templates("Chain", 16, 1);
  templates("Deeper", 17, 1);
  templates("Thousands", 3000, 1);
  templates("Doubling", 16, 2);
  templates("Small", 8, 2);
  nested("Deep", 30, 34);
  nested("TooDeep", 30, 35);
  const Case table[] = {
      {"Chain", ""},
      {"Deeper", "templates nest deeper than 16 instances: scenes/Deeper.json > t/Deeper0.json > t/Deeper1.json > "},
      {"Thousands", "t/Thousands14.json > t/Thousands15.json > t/Thousands16.json"},
      {"Doubling", "the load makes more than 50000 objects, at scenes/Doubling.json > t/Doubling0.json > "},
      {"Small", ""},
      {"Deep", ""},
      {"TooDeep", "objects nest deeper than 64 levels, across the files scenes/TooDeep.json > t/TooDeep.json"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.scene);
    // Naming the single scene file keeps the broken scenes of the other cases out of this report,
    // which is why the count below is 1 file.
    auto [code, text] = Check(dir_ / ("scenes/" + c.scene + ".json"));
    if (c.said.empty()) {
      EXPECT_EQ(code, 0) << text;
      continue;
    }
    EXPECT_EQ(code, 1) << text;
    // Exactly one mistake is expected, so a limit must not be reported again for every object or
    // file beyond it. The printed text is cut because such a chain of names can be very long.
    EXPECT_NE(text.find("1 file(s) checked, 1 mistake(s)"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find(c.said), std::string::npos) << text.substr(0, 2000);
  }
}

TEST_F(CheckFolderTest, FileNamesThatAreNotFilesAreMistakesNotAborts) {
  // A template or an asset that names a folder.
  Write("scenes/Dot.json", R"({"name": "Dot", "objects": [{"template": "."}]})");
  // The folder bears the name that the color field asks for, so the name is found but can't be
  // read as an asset.
  fs::create_directory(dir_ / "colors");
  Write("scenes/Paint.json",
        R"({"name": "Paint", "objects": [{"name": "Root", "components": [{"type": "TestMover", "fields": {"color": "colors"}}]}]})");
  // Links that go round in a circle, one that leads nowhere, and one back up the tree.
  fs::create_symlink("b.json", dir_ / "scenes/a.json");
  fs::create_symlink("a.json", dir_ / "scenes/b.json");
  fs::create_symlink("gone.json", dir_ / "scenes/dangling.json");
  fs::create_symlink("..", dir_ / "scenes/up");
  // Opening a pipe for reading waits until somebody writes to it. The check has to look at the
  // kind of file first, or this test would hang instead of failing.
  ASSERT_EQ(::mkfifo((dir_ / "scenes/pipe.json").c_str(), 0644), 0);

  auto [code, text] = Check(dir_);
  EXPECT_EQ(code, 1) << text;
  // An object without a name is shown by its position, so the first root object of Dot.json is
  // "/#0".
  for (const char* said : {"scenes/Dot.json: /#0: field 'template': cannot open the file '.'",
                           "cannot open the file 'colors': is a folder, not a file (used by scenes/Paint.json",
                           "scenes/a.json: cannot look at the file", "scenes/b.json: cannot look at the file",
                           "scenes/dangling.json: cannot look at the file", "scenes/pipe.json: is not a regular file"})
    EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
  // The three are Good, Dot and Paint. The links and the pipe are reported as mistakes but not
  // counted as checked; following "up" would reach the same scenes again.
  EXPECT_NE(text.find("3 file(s) checked"), std::string::npos) << "the walk did not follow the link up\n" << text;
}

TEST_F(CheckFolderTest, AFolderThatCannotBeReadFailsTheCheckByName) {
  // A second mistake, outside the locked folder, shows whether the check goes on after a folder it
  // can't read.
  Write("scenes/Broken.json", R"({"name": "Broken", "objects": [{"type": "Nope"}]})");
  fs::create_directory(dir_ / "scenes/locked");
  Write("scenes/locked/Hidden.json", R"({"name": "Hidden", "objects": []})");
  // The permissions go last, since Hidden.json could not be written into the folder afterwards.
  fs::permissions(dir_ / "scenes/locked", fs::perms::none);
  // Root can read a folder whatever its mode, so the check runs through Unprivileged. Exit code
  // and report come back joined in one string, the code on the first line.
  const std::string said = test_support::Unprivileged([&] {
    auto [code, text] = Check(dir_);
    return std::to_string(code) + "\n" + text;
  });
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // string begins with exit code 1.
  EXPECT_EQ(said.rfind("1\n", 0), 0u) << said;
  EXPECT_NE(said.find("scenes/locked: cannot read the folder: Permission denied"), std::string::npos) << said;
  EXPECT_NE(said.find("scenes/Broken.json"), std::string::npos) << "the rest is still checked\n" << said;
}

TEST_F(CheckFolderTest, ABuildOrLayerFileThatIsAFolderIsNamed) {
  std::string err;
  // The layer file is looked for beside the build file under this name, so a folder there gets in
  // the way of an otherwise good build.
  fs::create_directory(dir_ / "layers.json");
  EXPECT_FALSE(InstallBuildList((dir_ / "build.json").string(), &err));
  EXPECT_EQ(err, (dir_ / "layers.json").string() + ": cannot open the layer file: is a folder, not a file");
  auto [code, text] = Check(dir_);
  EXPECT_EQ(code, 1);
  EXPECT_NE(text.find("layers.json: cannot open the layer file: is a folder"), std::string::npos) << text;
  // With the layer folder gone, the second half has build.json as its one mistake.
  fs::remove(dir_ / "layers.json");

  // The file must go first, as a folder can't be created under a name that is taken.
  fs::remove(dir_ / "build.json");
  fs::create_directory(dir_ / "build.json");
  EXPECT_FALSE(InstallBuildList((dir_ / "build.json").string(), &err));
  EXPECT_EQ(err, (dir_ / "build.json").string() + ": cannot open the build file: is a folder, not a file");
  // Here the walk comes upon build.json as an entry of the folder and reports its kind, where
  // InstallBuildList fails on opening it.
  std::tie(code, text) = Check(dir_);
  EXPECT_EQ(code, 1);
  EXPECT_NE(text.find("build.json: is not a regular file"), std::string::npos) << text;
  // Named itself, the folder is checked as a folder, and still found wanting.
  std::tie(code, text) = Check(dir_ / "build.json");
  EXPECT_EQ(code, 1);
  EXPECT_NE(text.find("build.json: is not a regular file"), std::string::npos) << text;
}

TEST_F(CheckFolderTest, BytesAfterTheJsonBreakAScene) {
  // Either object would be a good scene alone. A reader that stopped at the first closing brace
  // would accept the file and silently drop the rest.
  Write("scenes/Twice.json", R"({"name": "Twice", "objects": []} {"name": "Again", "objects": []})");
  auto [code, text] = Check(dir_);
  EXPECT_EQ(code, 1);
  EXPECT_NE(text.find("scenes/Twice.json: bad JSON"), std::string::npos) << text;
}

}  // namespace
