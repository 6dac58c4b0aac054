// The course of the day as the player meets it: the start screen's entry, and a course that keeps a
// best of its own and leaves the main levels' stored progress as it was.
#include "LevelScene.h"
#include "engine/save/Prefs.h"
#include "engine/ui/Text.h"
#include "game/course/CourseOfTheDay.h"
#include "game/screens/StartMenu.h"
#include "game/screens/WinMenu.h"

namespace Dravent {
namespace {

class CourseEntryTest : public testing::LevelScene {
 protected:
  void TearDown() override {
    CourseOfTheDay::today = 0, CourseOfTheDay::playing = 0, CourseOfTheDay::requested = false;
    CourseOfTheDay::status.clear();
    LevelScene::TearDown();
  }
  StartMenu& start() const { return static_cast<StartMenu&>(*data().ui->startMenu); }
  WinMenu& win() const { return static_cast<WinMenu&>(*data().ui->winMenu); }
};

TEST_F(CourseEntryTest, TheEntryShowsWhenACourseIsOfferedAndAsksForItOnce) {
  Load(1);
  ASSERT_TRUE(start().courseButton && start().courseLabel);
  EXPECT_FALSE(start().courseButton->activeSelf()) << "nothing offered (a headless run, a browser): no entry";

  CourseOfTheDay::today = 20250314;
  engine::Prefs::SetInt(CourseOfTheDay::BestKey(20250314), 45);
  Load(1);
  EXPECT_TRUE(start().courseButton->activeSelf());
  EXPECT_EQ(start().courseLabel->text, "COURSE OF THE DAY: BEST 45");

  start().CourseButton();
  EXPECT_TRUE(CourseOfTheDay::requested);
  EXPECT_EQ(start().courseLabel->text, "MAKING TODAY'S COURSE...");
  CourseOfTheDay::requested = false;  // the program took it
  start().CourseButton();
  EXPECT_FALSE(CourseOfTheDay::requested) << "a second tap while the course is made asks again";
}

// The program's news reaches a start screen that is already up: the entry appears when a course
// comes to be offered, says so at once when its proof gives up, and is its name again once a
// course is ready, each within a frame, without the screen being built again.
TEST_F(CourseEntryTest, TheEntryFollowsTheProgramWhileTheStartScreenShows) {
  Load(1);
  ASSERT_FALSE(start().courseButton->activeSelf());
  CourseOfTheDay::today = 20250314;
  CourseOfTheDay::status = "MAKING TODAY'S COURSE...";
  Frame();
  EXPECT_TRUE(start().courseButton->activeSelf()) << "offered while the start screen shows";
  EXPECT_EQ(start().courseLabel->text, "MAKING TODAY'S COURSE...");
  start().CourseButton();
  EXPECT_FALSE(CourseOfTheDay::requested) << "a tap while the course is made asks for nothing";

  CourseOfTheDay::status = "NO COURSE TODAY";
  Frame();
  EXPECT_EQ(start().courseLabel->text, "NO COURSE TODAY");

  CourseOfTheDay::status.clear();
  Frame();
  EXPECT_EQ(start().courseLabel->text, "COURSE OF THE DAY");
  CourseOfTheDay::playing = 20250314;
  Frame();
  EXPECT_FALSE(start().courseButton->activeSelf()) << "no entry once the course plays";
}

TEST_F(CourseEntryTest, TheCourseKeepsItsOwnBestAndContinuingLeavesTheStoredLevelAlone) {
  ASSERT_TRUE(engine::Prefs::SetInts({{"Scene", 3}, {"Level", 3}, {"Points", 50}}));
  CourseOfTheDay::today = CourseOfTheDay::playing = 20250314;
  Load(1);
  EXPECT_EQ(start().levelN1->text, "COURSE OF THE DAY");
  EXPECT_FALSE(start().courseButton->activeSelf()) << "no entry inside the course";

  Services::points += 30;
  win().ShowPoints();
  EXPECT_EQ(engine::Prefs::GetInt(CourseOfTheDay::BestKey(20250314), -1), 30);
  EXPECT_FALSE(engine::Prefs::HasKey(BestKey(Services::levelNumber)));

  win().ContinueButton();
  EXPECT_EQ(CourseOfTheDay::playing, 0u);
  EXPECT_EQ(Services::sceneNumber, 0) << "back through the loader, to the stored level";
  EXPECT_EQ(engine::Prefs::GetInt("Scene", 0), 3);
  EXPECT_EQ(engine::Prefs::GetInt("Level", 0), 3);
  EXPECT_EQ(engine::Prefs::GetInt("Points", 0), 50);
}

}  // namespace
}  // namespace Dravent
