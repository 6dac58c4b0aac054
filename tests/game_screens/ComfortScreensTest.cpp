// The screens around the play: settings from the start screen, the first-play hint, the course
// progress bar and the best points on the win screen, on the build's real level scene.
#include <string>

#include "LevelScene.h"
#include "engine/save/Prefs.h"
#include "engine/save/Settings.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/frame/Services.h"
#include "game/screens/FirstPlayHint.h"
#include "game/screens/PlayMenu.h"
#include "game/screens/PlayerSettings.h"
#include "game/screens/SettingsMenu.h"
#include "game/screens/WinMenu.h"

namespace Dravent {
namespace {

class ComfortScreensTest : public testing::LevelScene {
 protected:
  void SetUp() override {
    LevelScene::SetUp();
    engine::Settings::Reload();
  }
  void TearDown() override {
    LevelScene::TearDown();
    engine::Settings::Reload();
  }
  // Plays the start screen's tap and waits out its delay.
  void StartRun() {
    Tap(540, 1500);
    Frames(30);
  }
  void DragAcross() {
    Frame([] { engine::Input::OnPointerDown(400, 1300); });
    for (float x = 420; x <= 600; x += 20) Frame([x] { engine::Input::OnPointerMove(x, 1300); });
    Frame([] { engine::Input::OnPointerUp(600, 1300); });
  }
  FirstPlayHint& hint() const { return *scene().FindObjectOfType<FirstPlayHint>(); }
  SettingsMenu& settings() const { return *scene().FindObjectOfType<SettingsMenu>(); }
  PlayMenu& play() const { return static_cast<PlayMenu&>(*data().ui->playMenu); }
  WinMenu& win() const { return static_cast<WinMenu&>(*data().ui->winMenu); }
};

TEST_F(ComfortScreensTest, SettingsOpenOverTheStartScreenAndAreKeptForTheNextLaunch) {
  Load(1);
  Tap(890, 130);  // the start screen's settings button
  ASSERT_TRUE(settings()._container->activeSelf());
  EXPECT_EQ(settings().symbolsLabel->text, "COLOUR SYMBOLS: OFF");
  Tap(540, 1090);  // colour symbols
  Tap(540, 910);   // music
  EXPECT_EQ(settings().symbolsLabel->text, "COLOUR SYMBOLS: ON");
  EXPECT_EQ(settings().musicLabel->text, "MUSIC: OFF");
  EXPECT_EQ(settings().effectsLabel->text, "SOUND EFFECTS: ON");
  EXPECT_FALSE(Services::sound.musicEnabled()) << "the switch reaches the sound at once";
  EXPECT_TRUE(Services::sound.effectsEnabled());
  Tap(540, 1380);  // back
  EXPECT_FALSE(settings()._container->activeSelf());
  Frames(30);
  EXPECT_EQ(Count<RunTag>(), 0) << "taps on the settings did not reach the tap-to-play area beneath";

  // A new launch reads them from the data folder.
  engine::Prefs::Reload();
  engine::Settings::Reload();
  Load(1);
  EXPECT_TRUE(PlayerSettings::symbols());
  EXPECT_FALSE(PlayerSettings::music());
  EXPECT_TRUE(PlayerSettings::effects());
  EXPECT_EQ(settings().symbolsLabel->text, "COLOUR SYMBOLS: ON");
  EXPECT_FALSE(Services::sound.musicEnabled()) << "a new launch plays no music either";
  PlayerSettings::SetMusic(true);
}

TEST_F(ComfortScreensTest, TheFirstPlayHintShowsOnAFreshFirstLevelUntilTheFirstDrag) {
  Load(1);
  Frames(10);
  EXPECT_FALSE(hint()._container->activeSelf()) << "not before the run begins";
  StartRun();
  ASSERT_TRUE(hint().showing());
  ASSERT_TRUE(hint()._container->activeSelf());
  const float x0 = hint().finger->anchoredPosition.x;
  Frames(10);
  EXPECT_NE(hint().finger->anchoredPosition.x, x0) << "the finger swings";

  Tap(540, 1300);  // a tap is no drag
  EXPECT_TRUE(hint().showing());
  DragAcross();
  EXPECT_FALSE(hint().showing());
  Frames(40);
  EXPECT_FALSE(hint()._container->activeSelf());
  EXPECT_TRUE(PlayerSettings::hintSeen());

  // Followed once, it is gone for good: also after a restart of the program.
  engine::Settings::Reload();
  Load(1);
  StartRun();
  Frames(30);
  EXPECT_FALSE(hint()._container->activeSelf());
}

// The hint tells the rule and the gesture in turn, each on the hint's text, set to fit its pill.
TEST_F(ComfortScreensTest, TheFirstPlayHintSaysTheColourRuleAndTheDragInTurn) {
  Load(1);
  StartRun();
  ASSERT_TRUE(hint().showing());
  const engine::Text& label = *hint().gameObject().GetComponentInChildren<engine::Text>(true);
  const auto font = engine::Font::Default();
  ASSERT_TRUE(font);
  const float pill = 860;
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    seen.push_back(label.text);
    for (const std::string& line : font->BreakLines(label.text, label.fontSize, false, 0))
      EXPECT_LE(font->LineWidth(line, label.fontSize), pill) << line;
    Frames(static_cast<int>(FirstPlayHint::kLessonSeconds * 60));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{FirstPlayHint::kRule, FirstPlayHint::kDrag, FirstPlayHint::kRule,
                                            FirstPlayHint::kDrag}));
  EXPECT_NE(seen[0].find("COLOUR"), std::string::npos);
  EXPECT_TRUE(hint().showing()) << "still there until the first drag";
}

TEST_F(ComfortScreensTest, TheHintGoesWhenTheRunEndsAndComesBackForTheNextTry) {
  Load(1);
  StartRun();
  ASSERT_TRUE(hint().showing());
  world().GetPool<LooseMenuTag>().Add(world().NewEntity());
  Frames(2);
  EXPECT_FALSE(hint()._container->activeSelf()) << "not over the lose screen";
  EXPECT_FALSE(PlayerSettings::hintSeen());
  Load(1);
  StartRun();
  EXPECT_TRUE(hint().showing()) << "the retry still has not dragged";
}

TEST_F(ComfortScreensTest, TheHintIsOnlyForTheFirstLevel) {
  Services::levelNumber = 2;
  Services::sceneNumber = 2;
  Load(2);
  StartRun();
  Frames(30);
  EXPECT_FALSE(hint()._container->activeSelf());
  EXPECT_FALSE(PlayerSettings::hintSeen()) << "it still waits for level 1";
}

TEST_F(ComfortScreensTest, TheCourseFractionRunsFromStartToFinish) {
  struct Case {
    float start, finish, z, want;
  };
  const Case table[] = {
      {0, 100, 0, 0},   {0, 100, 25, 0.25f}, {0, 100, 100, 1}, {0, 100, 130, 1}, {0, 100, -5, 0},
      {20, 220, 70, 0.25f}, {0, -100, -50, 0.5f}, {10, 10, 10, 0},  // a course of no length
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.finish) + " at " + std::to_string(c.z));
    EXPECT_FLOAT_EQ(CourseFraction(c.start, c.finish, c.z), c.want);
  }
}

TEST_F(ComfortScreensTest, TheCourseBarFollowsTheRunner) {
  Load(1);
  Frames(5);
  EXPECT_FLOAT_EQ(play().courseFraction(), 0) << "standing at the start";
  StartRun();
  float last = play().courseFraction();
  for (int i = 0; i < 4; ++i) {
    Frames(15);
    EXPECT_GT(play().courseFraction(), last);
    last = play().courseFraction();
    EXPECT_FLOAT_EQ(play().courseFill->anchorMax.x, last) << "the fill's right edge is the fraction";
  }
  EXPECT_LT(last, 1);
}

TEST_F(ComfortScreensTest, TheWinScreenShowsThisRunsPointsAndTheBestKeptPerLevel) {
  struct Case {
    const char* name;
    int best;  // -1: never won before
    int earned;
    bool beaten;
    int stored;  // the best afterwards
  };
  const Case table[] = {
      {"first win", -1, 15, true, 15},
      {"a better run", 10, 15, true, 15},
      {"a worse run", 40, 15, false, 40},
      {"an equal run", 15, 15, false, 15},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    engine::Prefs::SetInts({{"Scene", 3}, {"Level", 3}, {"Points", 20}});
    engine::Prefs::DeleteKey("Best3");
    if (c.best >= 0) engine::Prefs::SetInt("Best3", c.best);
    Services::levelNumber = 3;
    Services::sceneNumber = 3;
    Load(3);
    Services::points += c.earned;  // stored 20, and what this run broke
    world().GetPool<WinMenuTag>().Add(world().NewEntity());
    Frame();
    ASSERT_TRUE(win()._container->activeSelf());
    EXPECT_EQ(win().runPoints->text, std::to_string(c.earned));
    EXPECT_EQ(win().bestPoints->text, "BEST " + std::to_string(c.stored));
    EXPECT_EQ(win().bestBadge->activeSelf(), c.beaten);
    engine::Prefs::Reload();  // as the next launch finds it
    EXPECT_EQ(engine::Prefs::GetInt("Best3", -1), c.stored);
    EXPECT_EQ(engine::Prefs::GetInt("Points", 0), 20) << "the progress keys stay as they were";
  }
}

}  // namespace
}  // namespace Dravent
