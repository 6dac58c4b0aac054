// The screens around the play: settings from the start screen, the first-play hint, the course
// progress bar and the best points on the win screen, on the build's real level scene.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "LevelScene.h"
#include "engine/save/Prefs.h"
#include "engine/save/Settings.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/frame/ColourSymbols.h"
#include "game/frame/Services.h"
#include "game/frame/RunStats.h"
#include "game/player/Player.h"
#include "game/player/PlayerShields.h"
#include "game/outcome/WinColliderCheck.h"
#include "game/screens/FirstPlayHint.h"
#include "game/screens/LooseMenu.h"
#include "game/screens/PauseMenu.h"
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
  LooseMenu& loose() const { return static_cast<LooseMenu&>(*data().ui->looseMenu); }
};

TEST_F(ComfortScreensTest, SettingsOpenOverTheStartScreenAndAreKeptForTheNextLaunch) {
  Load(1);
  Tap(890, 130);  // the start screen's settings button
  // An assertion, since with the settings closed the taps below would land on the start screen and
  // begin a run.
  ASSERT_TRUE(settings()._container->activeSelf());
  EXPECT_EQ(settings().symbolsLabel->text, "COLOUR SYMBOLS: OFF");
  Tap(540, 1090);  // colour symbols
  Tap(540, 910);   // music
  EXPECT_EQ(settings().symbolsLabel->text, "COLOUR SYMBOLS: ON");
  EXPECT_EQ(settings().musicLabel->text, "MUSIC: OFF");
  // The effects switch was never tapped, so this shows that the two taps changed their own
  // settings and no other.
  EXPECT_EQ(settings().effectsLabel->text, "SOUND EFFECTS: ON");
  EXPECT_FALSE(Services::sound.musicEnabled()) << "the switch reaches the sound at once";
  EXPECT_TRUE(Services::sound.effectsEnabled());
  Tap(540, 1380);  // back
  EXPECT_FALSE(settings()._container->activeSelf());
  // As long a wait as in StartRun, so a tap that had leaked through would have made its RunTag by
  // now.
  Frames(30);
  EXPECT_EQ(Count<RunTag>(), 0) << "taps on the settings did not reach the tap-to-play area beneath";

  // A new launch reads them from the data folder.
  engine::Prefs::Reload();
  // Memory is reread before the Load, so the labels and the sound checked below can only come from
  // what was stored.
  engine::Settings::Reload();
  Load(1);
  EXPECT_TRUE(PlayerSettings::symbols());
  EXPECT_FALSE(PlayerSettings::music());
  EXPECT_TRUE(PlayerSettings::effects());
  EXPECT_EQ(settings().symbolsLabel->text, "COLOUR SYMBOLS: ON");
  EXPECT_FALSE(Services::sound.musicEnabled()) << "a new launch plays no music either";
  // Ends with music on again, as it was when the case began, because the sound service outlives
  // the scene.
  PlayerSettings::SetMusic(true);
}

// Symbols asked for on the command line hold for the whole run: switching the stored setting off
// on the settings screen stores "off" and leaves them on. The ask is the process's own, so the
// run is played in a child process, and this one's state is left as it was.
TEST_F(ComfortScreensTest, SymbolsAskedForTheRunStayOnWhenTheSettingIsSwitchedOff) {
  const auto fail = [](const char* what) {
    std::fputs(what, stderr);
    std::_Exit(1);
  };
  EXPECT_EXIT(
      {
        PlayerSettings::SetSymbols(true);  // stored on, to be switched off on the screen
        PlayerSettings::ShowSymbolsThisRun();
        Load(1);
        Tap(890, 130);  // the start screen's settings button
        if (settings().symbolsLabel->text != "COLOUR SYMBOLS: ON") fail("the stored setting did not show");
        Tap(540, 1090);  // colour symbols: off
        if (settings().symbolsLabel->text != "COLOUR SYMBOLS: OFF") fail("the switch did not take");
        if (PlayerSettings::symbols()) fail("the stored setting stayed on");
        if (!ColourSymbolsOn()) fail("the symbols asked for the run went off");
        Tap(540, 1380);  // back
        PlayerSettings::ApplyStored();
        if (!ColourSymbolsOn()) fail("the symbols went off when the stored settings were applied");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // Without the ask, the same switch turns them off.
  PlayerSettings::SetSymbols(true);
  EXPECT_TRUE(ColourSymbolsOn());
  PlayerSettings::SetSymbols(false);
  EXPECT_FALSE(ColourSymbolsOn());
}

// Quick turning is on for a new player: one step of a three-shield ring takes no more than a
// third of the screen's width. Switched off on the settings screen, and kept for the next
// launch, the same drag turns the ring half as far.
TEST_F(ComfortScreensTest, QuickTurningIsTheDefaultAndSwitchedOffHalvesWhatADragTurns) {
  auto turnOfADrag = [&] {
    Load(1);
    StartRun();
    const engine::Transform& ring = data().scene->player->playerShields->transform();
    const float before = ring.eulerAngles().y;
    Frame([] { engine::Input::OnPointerDown(400, 1500); });
    for (float x = 420; x <= 500; x += 20) Frame([x] { engine::Input::OnPointerMove(x, 1500); });
    Frame([] { engine::Input::OnPointerUp(500, 1500); });
    float turned = ring.eulerAngles().y - before;
    while (turned > 180) turned -= 360;
    while (turned < -180) turned += 360;
    return std::abs(turned) / 100.0f;  // degrees per pixel
  };
  const float quick = turnOfADrag();
  EXPECT_LE(120.0f / quick, 1080.0f / 3 + 1) << "pixels for one step of a three-shield ring";

  Load(1);
  Tap(890, 130);  // the start screen's settings button
  EXPECT_EQ(settings().turnLabel->text, "QUICK TURNING: ON");
  Tap(540, 550);  // quick turning
  EXPECT_EQ(settings().turnLabel->text, "QUICK TURNING: OFF");
  engine::Settings::Reload();  // as the next launch finds it
  const float standard = turnOfADrag();
  ASSERT_GT(standard, 0.05f);
  EXPECT_NEAR(quick, 2 * standard, 0.02f * standard);
  // A level starts with what is stored, not with what this run switched last.
  engine::Settings::SetBool("quickTurn", true);
  engine::Settings::Reload();
  EXPECT_NEAR(turnOfADrag(), quick, 0.02f * quick);
  PlayerSettings::SetQuickTurn(true);
}

// Every button of the screens clicks; a drag or a tap beside the buttons does not.
TEST_F(ComfortScreensTest, EveryButtonClicks) {
  Load(1);
  Services::sound.Reset();
  Tap(890, 130);  // settings
  Tap(540, 1380);  // back
  EXPECT_EQ(Services::sound.count(SoundId::Button), 2);
  StartRun();  // the start screen's tap-to-play is a button too
  EXPECT_EQ(Services::sound.count(SoundId::Button), 3);
  DragAcross();
  Tap(540, 1300);  // on the play screen, beside its pause button
  EXPECT_EQ(Services::sound.count(SoundId::Button), 3);
}

// Each level plays the loop its scene names; the music ducks under the pause screen and the lose
// screen, and comes back up on resume and with the next level.
TEST_F(ComfortScreensTest, EachLevelPlaysItsLoopAndTheMusicDucksUnderThePauseAndTheLoss) {
  for (const int level : {7, 2, 1}) {
    SCOPED_TRACE(level);
    Services::levelNumber = level;
    Services::sceneNumber = level;
    Load(level);
    EXPECT_EQ(Services::sound.musicTrack(), level == 7 ? 2 : level == 2 ? 1 : 0);
    EXPECT_FALSE(Services::sound.musicDucked());
  }
  StartRun();
  ASSERT_TRUE(PauseMenu::Pause());
  EXPECT_TRUE(Services::sound.musicDucked());
  PauseMenu::Resume();
  EXPECT_FALSE(Services::sound.musicDucked());
  data().scene->player->Die({0, 1, 0});
  Frames(2);
  ASSERT_TRUE(loose()._container->activeSelf());
  EXPECT_TRUE(Services::sound.musicDucked());
  PauseMenu::Resume();  // the program's resume key does not bring it back up here
  EXPECT_TRUE(Services::sound.musicDucked());
  Load(1);
  EXPECT_FALSE(Services::sound.musicDucked());
}

TEST_F(ComfortScreensTest, TheFirstPlayHintShowsOnAFreshFirstLevelUntilTheFirstDrag) {
  Load(1);
  Frames(10);
  EXPECT_FALSE(hint()._container->activeSelf()) << "not before the run begins";
  StartRun();
  ASSERT_TRUE(hint().showing());
  ASSERT_TRUE(hint()._container->activeSelf());
  // Taken while the finger is moving. A swing passes the same x again, so the check holds only
  // while ten frames are not a full period.
  const float x0 = hint().finger->anchoredPosition.x;
  Frames(10);
  EXPECT_NE(hint().finger->anchoredPosition.x, x0) << "the finger swings";

  Tap(540, 1300);  // a tap is no drag
  EXPECT_TRUE(hint().showing());
  DragAcross();
  EXPECT_FALSE(hint().showing());
  // showing() turns false with the drag itself, but the container gets 40 frames to go off.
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

// Frames too slow for the fade-out to reach its last twentieth (a window held up) still leave the
// hint put away once the fade's time is up.
TEST_F(ComfortScreensTest, SlowFramesDuringTheHintsFadeStillPutItAway) {
  Load(1);
  StartRun();
  ASSERT_TRUE(hint().showing());
  DragAcross();
  ASSERT_FALSE(hint().showing());
  for (int i = 0; i < 4; ++i) Frame(0.3f);
  EXPECT_FALSE(hint()._container->activeSelf());
}

// Under the pause screen the hint would show through its buttons: it is put away while paused
// and comes back, still to be followed, on resume.
TEST_F(ComfortScreensTest, TheHintIsPutAwayWhilePausedAndComesBackOnResume) {
  Load(1);
  StartRun();
  ASSERT_TRUE(hint()._container->activeSelf());
  ASSERT_TRUE(PauseMenu::Pause());
  EXPECT_FALSE(hint()._container->activeSelf());
  PauseMenu::Resume();
  EXPECT_TRUE(hint()._container->activeSelf());
  EXPECT_TRUE(hint().showing());
  // A hint already gone stays gone through a pause.
  DragAcross();
  Frames(40);
  ASSERT_FALSE(hint()._container->activeSelf());
  ASSERT_TRUE(PauseMenu::Pause());
  PauseMenu::Resume();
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
  // The tag asks for the lose screen directly, so the run ends without a drag and the hint stays
  // unseen.
  world().GetPool<LooseMenuTag>().Add(world().NewEntity());
  Frames(2);
  EXPECT_FALSE(hint()._container->activeSelf()) << "not over the lose screen";
  EXPECT_FALSE(PlayerSettings::hintSeen());
  Load(1);
  StartRun();
  EXPECT_TRUE(hint().showing()) << "the retry still has not dragged";
}

TEST_F(ComfortScreensTest, TheHintIsOnlyForTheFirstLevel) {
  // Both numbers are set before the Load, so the screens find level 2 from their first frame on.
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
  // The fraction is (z - start) / (finish - start), held to 0..1. For 20 to 220 at 70 that is 50 /
  // 200 = 0.25; for a course running backwards, -50 / -100 = 0.5. Past the finish (130) it stays
  // 1, before the start (-5) it stays 0, and a course of no length gives 0 instead of dividing by
  // zero.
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
  // The four rounds must end short of the finish: once the fraction is held at 1 it can no longer
  // grow, and the strict comparison above would fail.
  EXPECT_LT(last, 1);
}

TEST_F(ComfortScreensTest, TheWinScreenShowsThisRunsPointsAndTheBestKeptPerLevel) {
  struct Case {
    const char* name;
    int best;  // -1: never won before
    int earned;
    bool beaten;
    int stored;  // the best afterwards
    int bonus;   // the bonus game's share of what was earned
  };
  const Case table[] = {
      {"first win", -1, 15, true, 15, 0},
      {"a better run", 10, 15, true, 15, 5},
      {"a worse run", 40, 15, false, 40, 0},
      {"an equal run", 15, 15, false, 15, 10},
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
    RunStats::Current().bonusPoints = c.bonus;
    Tap(540, 1500);
    Frames(30);
    ASSERT_TRUE(IsUp(data().ui->playMenu));
    world().GetPool<WinMenuTag>().Add(world().NewEntity());
    Frame();
    ASSERT_TRUE(win()._container->activeSelf());
    EXPECT_FALSE(IsUp(data().ui->playMenu)) << "the counters and the pause button go";
    EXPECT_EQ(win().bonusShare->text, c.bonus > 0 ? "BONUS +" + std::to_string(c.bonus) : "");
    EXPECT_EQ(win().runPoints->text, std::to_string(c.earned));
    EXPECT_EQ(win().bestPoints->text, "BEST " + std::to_string(c.stored));
    EXPECT_EQ(win().bestBadge->activeSelf(), c.beaten);
    engine::Prefs::Reload();  // as the next launch finds it
    EXPECT_EQ(engine::Prefs::GetInt("Best3", -1), c.stored);
    EXPECT_EQ(engine::Prefs::GetInt("Points", 0), 20) << "the progress keys stay as they were";
  }
}

// The lose screen says how the run ended: the points it had earned, how far along the course it
// got, and the level's best, with the play screen's counters gone from under it.
TEST_F(ComfortScreensTest, TheLoseScreenSaysHowFarTheRunGotAndTheLevelsBest) {
  for (int best : {-1, 55}) {
    SCOPED_TRACE(best);
    engine::Prefs::SetInts({{"Scene", 1}, {"Level", 1}, {"Points", 20}});
    engine::Prefs::DeleteKey("Best1");
    if (best >= 0) engine::Prefs::SetInt("Best1", best);
    Load(1);
    Player& runner = *data().scene->player;
    runner.hp = 1000;  // left alone, the runner would be shot down before it got anywhere
    StartRun();
    Frames(200);
    Services::points += 15;
    const int earned = Services::points - 20;  // the 15 and whatever the ring sent back broke
    const float start = 0, finish = data().scene->winZone->transform().position().z;
    const float z = runner.transform().position().z;
    runner.Die({0, 1, 0});
    Frames(2);
    ASSERT_TRUE(loose()._container->activeSelf());
    EXPECT_FALSE(IsUp(data().ui->playMenu));
    EXPECT_EQ(loose().runPoints->text, "POINTS " + std::to_string(earned));
    const int percent = static_cast<int>((z - start) / (finish - start) * 100);
    ASSERT_GT(percent, 5);
    EXPECT_EQ(loose().progress->text, std::to_string(percent) + "% OF THE COURSE");
    EXPECT_EQ(loose().bestPoints->text, best < 0 ? "" : "BEST " + std::to_string(best));
  }
  // Rounded down: a run that fell just short of the line never reads as the whole course.
  for (const auto& [fraction, shown] : {std::pair{0.996f, "99%"}, {0.505f, "50%"}, {1.0f, "100%"}, {-0.2f, "0%"}}) {
    loose().ShowResult(fraction);
    EXPECT_EQ(loose().progress->text, std::string(shown) + " OF THE COURSE") << fraction;
  }
}

}  // namespace
}  // namespace Dravent
