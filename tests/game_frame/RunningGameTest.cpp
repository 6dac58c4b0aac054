// The running game's one reset: every piece of a run's state that lives outside the scene's
// objects is put back by it, whatever the run before it did.
#include <functional>
#include <string>
#include <vector>

#include "LevelScene.h"
#include "engine/core/Time.h"
#include "game/frame/RunStats.h"
#include "game/frame/RunningGame.h"
#include "game/screens/PauseMenu.h"

namespace Dravent {
namespace {

class RunningGameTest : public testing::LevelScene {};

TEST_F(RunningGameTest, ResetPutsEveryPieceOfARunBack) {
  // A level begun, run for a while and paused, with every piece stirred on top.
  Load(1);
  Tap(540, 1500);
  Frames(90);
  ASSERT_TRUE(RunningGame::PressKey("p"));
  ASSERT_TRUE(RunningGame::Paused()) << "the level runs, so it can be paused";
  Services::levelNumber = 4;
  Services::sceneNumber = 2;
  Services::points = 120;
  Services::sound.Play(SoundId::Shot);
  RunStats::Current().bulletsFired = 7;
  RunStats::Current().frames = 90;
  engine::Input::SetScreenSize(500, 700);
  engine::Input::OnPointerDown(10, 20);
  engine::SceneManager::LoadScene(1);

  RunningGame::Reset(320, 480);

  struct Piece {
    const char* what;
    std::function<bool()> fresh;
  };
  const std::vector<Piece> pieces = {
      {"no scene", [] { return engine::SceneManager::GetActiveScene() == nullptr; }},
      {"no load asked for", [] { return engine::SceneManager::pendingLoad() == -1; }},
      {"no loader", [] { return engine::SceneManager::sceneCountInBuildSettings() == 0; }},
      {"the clock at zero", [] { return engine::Time::time == 0.0 && engine::Time::frameCount == 0 && engine::Time::fixedTime == 0.0; }},
      {"not paused", [] { return !RunningGame::Paused() && !PauseMenu::IsPaused(); }},
      {"level, scene, points 0", [] { return Services::levelNumber == 0 && Services::sceneNumber == 0 && Services::points == 0; }},
      {"no sound counted", [] { return Services::sound.count(SoundId::Shot) == 0; }},
      {"the counters empty", [] { return RunStats::Current().bulletsFired == 0 && RunStats::Current().frames == 0; }},
      {"no pointer held", [] { return !engine::Input::GetMouseButton(0) && !engine::Input::GetMouseButtonDown(0); }},
      {"the screen asked for", [] { return engine::Input::screenWidth() == 320 && engine::Input::screenHeight() == 480; }},
  };
  for (const Piece& p : pieces) EXPECT_TRUE(p.fresh()) << p.what;

  // The pause is the running game's, not a leftover of the scene that held it: a level loaded
  // after the reset runs.
  std::string error;
  ASSERT_TRUE(engine::InstallBuildList(std::string(DEFLECT_TEST_ASSETS) + "/build.json", &error)) << error;
  Services::levelNumber = Services::sceneNumber = 1;
  Load(1);
  EXPECT_FALSE(RunningGame::Paused());
}

}  // namespace
}  // namespace Dravent
