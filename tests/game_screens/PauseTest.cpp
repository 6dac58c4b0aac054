// Pausing a level of the real build: nothing moves while paused, the pause screen's buttons work,
// and a run resumed is the run that would have been without the pause.
#include <sstream>
#include <string>

#include "LevelScene.h"
#include "engine/math/Random.h"
#include "game/frame/RunningGame.h"
#include "game/player/Player.h"
#include "game/player/PlayerShields.h"
#include "game/screens/PauseMenu.h"
#include "game/screens/PlayerSettings.h"
#include "game/turrets/Bullet.h"

namespace Dravent {
namespace {

// Window pixels (origin top-left) of the screens' buttons on the 1080x1920 test screen.
constexpr float kPauseButtonX = 110, kPauseButtonY = 130;
constexpr float kRestartY = 1060, kSettingsY = 1280;

class PauseTest : public testing::LevelScene {
 protected:
  void TearDown() override {
    PauseMenu::Resume();
    LevelScene::TearDown();
  }
  // One frame as the program runs it (the running game's frame): paused, only the screens take
  // the pointer.
  template <class Feed>
  void Step(Feed feed) {
    engine::Input::BeginFrame();
    feed();
    RunningGame::Frame(kDt);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step([] {});
  }
  void Press(float x, float y) {
    Step([&] { engine::Input::OnPointerDown(x, y); });
    Step([&] { engine::Input::OnPointerUp(x, y); });
  }
  // A drag across the middle of the screen, over a few frames.
  void Drag() {
    Step([] { engine::Input::OnPointerDown(400, 1300); });
    for (float x = 450; x <= 800; x += 50) Step([x] { engine::Input::OnPointerMove(x, 1300); });
    Step([] { engine::Input::OnPointerUp(800, 1300); });
  }
  // A level begun and run for a while, so that turrets fire and bullets fly.
  void StartRunning(int frames) {
    engine::Random::Seed(1);
    Load(1);
    Press(540, 1500);
    Steps(frames);
  }
  bool PauseShown() const { return scene().FindObjectOfType<PauseMenu>()->_container->activeSelf(); }

  // Everything that moves or counts, in one comparable text.
  std::string Snapshot() const {
    std::ostringstream s;
    s.precision(9);
    const Player& p = *data().scene->player;
    const engine::Vec3 at = p.transform().position();
    const engine::Quat ring = p.playerShields->transform().rotation();
    s << DescribeRun(0) << " t=" << engine::Time::time << " fixed=" << engine::Time::fixedTime << " runner=" << at.x
      << "," << at.y << "," << at.z << " ring=" << ring.x << "," << ring.y << "," << ring.z << "," << ring.w
      << " entities=" << world().GetEntitiesCount();
    for (const Bullet* b : scene().FindObjectsOfType<Bullet>()) {
      const engine::Vec3 q = b->transform().position();
      s << " bullet=" << q.x << "," << q.y << "," << q.z;
    }
    return s.str();
  }
};

TEST_F(PauseTest, ThePauseButtonStopsEverythingUntilResumed) {
  // Early in the course, once the first burst is in the air.
  int frames = 60;
  do StartRunning(frames += 10);
  while (frames < 150 && scene().FindObjectsOfType<Bullet>().empty());
  ASSERT_FALSE(scene().FindObjectsOfType<Bullet>().empty()) << "a run with bullets in the air shows the freeze";
  ASSERT_NE(DescribeRun(0).find("\"state\": \"running\""), std::string::npos) << DescribeRun(0);
  Press(kPauseButtonX, kPauseButtonY);
  ASSERT_TRUE(PauseMenu::IsPaused());
  EXPECT_TRUE(PauseShown());

  const std::string before = Snapshot();
  Steps(60);
  Drag();  // a finger on the pause screen does not reach the ring
  Steps(60);
  EXPECT_EQ(Snapshot(), before);

  PauseMenu::Toggle();  // Esc
  EXPECT_FALSE(PauseMenu::IsPaused());
  EXPECT_FALSE(PauseShown());
  Steps(5);
  EXPECT_NE(Snapshot(), before) << "the run goes on";
}

TEST_F(PauseTest, AResumedRunIsTheRunWithoutThePause) {
  StartRunning(120);
  Steps(300);
  const std::string straight = Snapshot();

  StartRunning(120);
  ASSERT_TRUE(PauseMenu::Pause());
  Steps(30);
  Press(540, kSettingsY);  // the settings over the pause screen, switched and closed
  Press(540, 1090);
  Press(540, 1380);
  Drag();
  Steps(30);
  PauseMenu::Toggle();
  Steps(300);
  EXPECT_EQ(Snapshot(), straight);
  EXPECT_TRUE(PlayerSettings::symbols()) << "the pause screen's settings took the taps";
}

TEST_F(PauseTest, OnlyALevelBeingPlayedPauses) {
  engine::Random::Seed(1);
  Load(1);
  EXPECT_FALSE(PauseMenu::Pause()) << "the start screen waits for a tap anyway";
  EXPECT_FALSE(PauseMenu::IsPaused());

  StartRunning(30);
  world().GetPool<LooseMenuTag>().Add(world().NewEntity());
  Steps(2);
  EXPECT_FALSE(PauseMenu::Pause()) << "the lose screen is up";
  EXPECT_FALSE(PauseShown());
}

// The keys as a window, a page and an input script name them, each step after the last: what the
// running game does with it, whether it is paused then, and whether the level is asked for again.
TEST_F(PauseTest, KeysActByTheNamesAnInputScriptGivesThem) {
  StartRunning(30);
  struct Case {
    const char* key;
    bool known, pausedAfter, reload;
  };
  for (const Case& c : {Case{"p", true, true, false}, Case{"escape", true, false, false},
                        Case{"focus-lost", true, true, false}, Case{"focus-lost", true, true, false},
                        Case{"escape", true, false, false}, Case{"f12", false, false, false},
                        Case{"P", false, false, false}, Case{"space", false, false, false},
                        Case{"r", true, false, true}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(RunningGame::PressKey(c.key), c.known);
    EXPECT_EQ(RunningGame::Paused(), c.pausedAfter);
    EXPECT_EQ(PauseShown(), c.pausedAfter);
    EXPECT_EQ(engine::SceneManager::pendingLoad(), c.reload ? 1 : -1);
  }
}

TEST_F(PauseTest, RestartOnThePauseScreenPlaysTheLevelAgain) {
  StartRunning(100);
  ASSERT_TRUE(PauseMenu::Pause());
  Press(540, kRestartY);
  EXPECT_FALSE(PauseMenu::IsPaused());
  Steps(2);  // the load, then the new scene's first frame
  EXPECT_TRUE(data().ui->startMenu->_container->activeSelf()) << "the level's scene was loaded anew";
  EXPECT_EQ(Count<RunTag>(), 0);
  EXPECT_FALSE(PauseShown());
}

}  // namespace
}  // namespace Dravent
