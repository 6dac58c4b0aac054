// Level progression: the loader, the win and lose buttons, and what is stored between launches.
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GameTestEnv.h"
#include "engine/core/Scene.h"
#include "engine/math/Random.h"
#include "engine/save/Log.h"
#include "engine/save/Prefs.h"
#include "game/frame/RunningGame.h"
#include "game/frame/Loader.h"
#include "game/frame/Services.h"
#include "game/screens/LooseMenu.h"
#include "game/screens/WinMenu.h"

namespace Dravent {
namespace {

// A build of `count` empty scenes; scene 0 holds the Loader. Records every build index loaded.
class ProgressionTest : public ::testing::Test {
 protected:
  void UseBuild(int count) {
    engine::SceneManager::SetLoader(
        [this](int index) {
          loaded.push_back(index);
          auto s = std::make_unique<engine::Scene>("Scene" + std::to_string(index), index);
          if (index == 0) s->CreateGameObject("Loader")->AddComponent<Loader>();
          auto* menus = s->CreateGameObject("Menus");
          win = menus->AddComponent<WinMenu>();
          loose = menus->AddComponent<LooseMenu>();
          return s;
        },
        count);
  }
  void SetUp() override {
    RunningGame::Reset();
    engine::Random::Seed(7);
    UseBuild(6);
  }
  void TearDown() override { RunningGame::Reset(); }

  // Starts the application: the loader scene, which asks for the stored level at frame end.
  void Launch() {
    // Makes the prefs come from the file again, as they would in a new process; tests that write
    // the file first depend on this.
    engine::Prefs::Reload();
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(0));
    engine::FrameLoop::Reset();
    // The frame is needed because the loader's request is only carried out at its end. Until then
    // scene 0 is still active.
    engine::FrameLoop::Frame(1 / 60.f);
  }
  int ActiveIndex() const { return engine::SceneManager::GetActiveScene()->buildIndex(); }
  // The default of -1 marks a missing key, since no stored scene or level here is negative.
  std::pair<int, int> Stored() const { return {engine::Prefs::GetInt("Scene", -1), engine::Prefs::GetInt("Level", -1)}; }
  // Presses the button of the scene that is active now, then runs the frame at whose end the next
  // scene is loaded. After that win points to a different menu.
  void Continue() {
    win->ContinueButton();
    engine::FrameLoop::Frame(1 / 60.f);
  }

  testing::TempDataDir dir;
  std::vector<int> loaded;
  WinMenu* win = nullptr;  // of the active scene
  LooseMenu* loose = nullptr;
};

TEST_F(ProgressionTest, FirstLaunchPlaysSceneOneAsLevelOneWithNoPoints) {
  Launch();
  EXPECT_EQ(ActiveIndex(), 1);
  EXPECT_EQ(Services::sceneNumber, 1);
  EXPECT_EQ(Services::levelNumber, 1);
  EXPECT_EQ(Services::points, 0);
  EXPECT_FALSE(engine::Prefs::HasKey("Scene")) << "launching stores nothing";
}

TEST_F(ProgressionTest, SixSceneBuildPlaysInOrderThenPicksScenesAtRandom) {
  Launch();
  std::vector<std::pair<int, int>> seen{{Services::sceneNumber, Services::levelNumber}};
  for (int i = 0; i < 4; ++i) {
    Continue();
    seen.emplace_back(Services::sceneNumber, Services::levelNumber);
    EXPECT_EQ(ActiveIndex(), Services::sceneNumber);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));

  std::set<int> scenes;
  for (int level = 6; level <= 60; ++level) {
    Continue();
    EXPECT_EQ(Services::levelNumber, level);
    EXPECT_GE(Services::sceneNumber, 1);
    EXPECT_LE(Services::sceneNumber, 5);
    EXPECT_EQ(ActiveIndex(), Services::sceneNumber);
    EXPECT_EQ(Stored(), std::make_pair(Services::sceneNumber, level));
    scenes.insert(Services::sceneNumber);
  }
  EXPECT_EQ(scenes, (std::set<int>{1, 2, 3, 4, 5})) << "later scenes are drawn from the whole build";
}

// A course of the day is added after the build's last level while the program runs: the levels
// still end before it, and neither their order, their random pick nor a stored scene reach it.
TEST_F(ProgressionTest, ACourseAddedAfterTheLevelsIsNeverPlayedAsOne) {
  UseBuild(7);
  Services::courseScene = 6;
  Launch();
  for (int level = 2; level <= 40; ++level) {
    Continue();
    EXPECT_EQ(Services::levelNumber, level);
    EXPECT_GE(Services::sceneNumber, 1);
    EXPECT_LE(Services::sceneNumber, 5) << "level " << level;
  }
  engine::Prefs::SetInts({{"Scene", 6}, {"Level", 9}});
  Launch();
  EXPECT_EQ(ActiveIndex(), 1) << "a stored scene at the course's place is no level";
}

TEST_F(ProgressionTest, ContinueStoresAllThreeValuesThatTheNextLaunchReads) {
  Launch();
  Services::points = 35;
  Continue();
  EXPECT_EQ(Stored(), std::make_pair(2, 2));
  EXPECT_EQ(engine::Prefs::GetInt("Points", -1), 35);

  // Cleared so that the values checked after the second launch can only have come from the store.
  Services::levelNumber = Services::sceneNumber = 0;
  Launch();
  EXPECT_EQ(ActiveIndex(), 2);
  EXPECT_EQ(Services::levelNumber, 2);
}

TEST_F(ProgressionTest, RestartingAWonOrLostLevelStoresNothing) {
  engine::Prefs::SetInts({{"Scene", 3}, {"Level", 3}, {"Points", 20}});
  Launch();
  // Drops the launch's own loads, the loader scene and then scene 3, so that only the restarts
  // remain in the list.
  loaded.clear();
  win->RestartButton();
  engine::FrameLoop::Frame(1 / 60.f);
  // The first restart has replaced the scene, so this is the menu of the newly loaded one.
  loose->RestartButton();
  engine::FrameLoop::Frame(1 / 60.f);
  EXPECT_EQ(loaded, (std::vector<int>{3, 3}));
  EXPECT_EQ(Stored(), std::make_pair(3, 3));
  EXPECT_EQ(engine::Prefs::GetInt("Points", -1), 20);
}

TEST_F(ProgressionTest, ALargerBuildResumesOrderedScenesFromTheStoredScene) {
  // Level 7 was reached in a six-scene build on scene 3; the new build has ten scenes.
  engine::Prefs::SetInts({{"Scene", 3}, {"Level", 7}, {"Points", 0}});
  UseBuild(10);
  Launch();
  EXPECT_EQ(Services::levelNumber, 7);
  // With ten scenes level 7 lies within the ordered part again. The scene steps from 3 to 4 and
  // the level takes the same number, instead of going from 7 to 8.
  Continue();
  EXPECT_EQ(Services::sceneNumber, 4);
  EXPECT_EQ(Services::levelNumber, 4) << "the level follows the scene again, even though it drops";
}

TEST_F(ProgressionTest, StoredSceneOutsideTheBuildFallsBackToTheFirstLevelScene) {
  // The build has scenes 0 (the loader) to 5.
  for (int stored : {9, 6, 0, -2}) {
    SCOPED_TRACE(stored);
    engine::Prefs::SetInts({{"Scene", stored}, {"Level", 12}, {"Points", 5}});
    Launch();
    EXPECT_EQ(ActiveIndex(), 1);
    EXPECT_EQ(Services::levelNumber, 12);
    EXPECT_EQ(engine::Prefs::GetInt("Scene", -1), stored) << "the save is left as it was until the next win";
  }
}

TEST_F(ProgressionTest, SceneAheadOfItsLevelNeverAdvancesPastTheBuild) {
  // Scene 5 of 6 with level 2 (a save edited by hand): stepping the scene would name scene 6.
  engine::Prefs::SetInts({{"Scene", 5}, {"Level", 2}, {"Points", 0}});
  Launch();
  Continue();
  // Which scene comes up is left open, as long as it is a level scene of this build. The level
  // still advances by one, from 2 to 3.
  EXPECT_GE(Services::sceneNumber, 1);
  EXPECT_LE(Services::sceneNumber, 5);
  EXPECT_EQ(Services::levelNumber, 3);
  EXPECT_EQ(ActiveIndex(), Services::sceneNumber);
}


TEST_F(ProgressionTest, TheLevelNumberStopsAtTheLargestIntInsteadOfWrapping) {
  struct Case {
    int stored, next;
  };
  // 5 is the last level of the ordered six-scene build: the next is the first of the random ones.
  const Case table[] = {{5, 6}, {INT_MAX - 1, INT_MAX}, {INT_MAX, INT_MAX}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.stored);
    // Replaces what the previous case stored, so each row starts from its own level.
    engine::Prefs::SetInts({{"Scene", 3}, {"Level", c.stored}, {"Points", 0}});
    Launch();
    EXPECT_EQ(Services::levelNumber, c.stored);
    Continue();
    EXPECT_EQ(Services::levelNumber, c.next);
    EXPECT_GE(Services::sceneNumber, 1);
    EXPECT_LE(Services::sceneNumber, 5);
    EXPECT_EQ(ActiveIndex(), Services::sceneNumber);
    EXPECT_EQ(Stored(), std::make_pair(Services::sceneNumber, c.next));
  }
}

TEST_F(ProgressionTest, PointsStopAtTheEndsOfInt) {
  struct Case {
    int points, add, sum;
  };
  // Sums that fit are exact, such as INT_MAX - 3 + 2. INT_MAX - 3 + 20 would overflow and stops at
  // INT_MAX, and INT_MIN + 1 - 5 stops at INT_MIN.
  const Case table[] = {{10, 5, 15},           {-10, 4, -6},      {INT_MAX - 3, 2, INT_MAX - 1},
                        {INT_MAX - 3, 20, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN + 1, -5, INT_MIN}};
  for (const Case& c : table) {
    SCOPED_TRACE(std::to_string(c.points) + " + " + std::to_string(c.add));
    Services::points = c.points;
    Services::AddPoints(c.add);
    EXPECT_EQ(Services::points, c.sum);
  }
}

TEST_F(ProgressionTest, ALevelOfAnotherKindInTheSaveFallsBackAloneAndTheNextWinMendsIt) {
  // Written by another version: the level as text, and a setting this one does not know.
  std::filesystem::create_directories(dir.path());
  // Written past Prefs, because SetInts could not store a text or a fraction. The temporary stream
  // closes at the end of the statement, before Launch reads the file.
  std::ofstream(dir.path() / "prefs.json") << R"({"Scene": 3, "Level": "3", "Points": 20, "Volume": 0.5})";
  std::vector<std::string> warnings;
  // Installed before Launch so that it catches warnings from reading the file. It refers to the
  // local vector and therefore has to be replaced before the test returns.
  auto previous = engine::Log::SetSink([&](engine::Log::Level level, std::string_view text) {
    if (level == engine::Log::Level::Warning) warnings.emplace_back(text);
  });
  Launch();
  EXPECT_EQ(ActiveIndex(), 3) << "the scene is not lost with the level";
  EXPECT_EQ(Services::levelNumber, 1);
  // Exactly one warning: the unknown Volume setting does not raise one of its own.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\"Level\""), std::string::npos) << warnings[0];
  Services::points = engine::Prefs::GetInt("Points", 0);
  EXPECT_EQ(Services::points, 20);
  Continue();
  engine::Prefs::Reload();
  // The scene steps from 3 to 4 and the level follows it, so the unreadable level is replaced by a
  // whole number again.
  EXPECT_EQ(Stored(), std::make_pair(4, 4));
  EXPECT_EQ(engine::Prefs::GetInt("Points", -1), 20);
  EXPECT_EQ(engine::Prefs::GetInt("Volume", -1), -1) << "still there, still not a whole number";
  engine::Log::SetSink(previous);
}

}  // namespace
}  // namespace Dravent
