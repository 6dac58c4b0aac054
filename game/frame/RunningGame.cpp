/*
 * Drives a run by handing each call to the engine's static classes, Services or PauseMenu, so a
 * frame goes either to the pause screen or to the engine's loop.
 */
#include "game/frame/RunningGame.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/screens/PauseMenu.h"

namespace Dravent {

void RunningGame::Reset(int screenWidth, int screenHeight) {
  // The scene first: its teardown may still count or pause, which the lines below then clear.
  engine::SceneManager::Shutdown();
  engine::FrameLoop::Reset();
  engine::Input::Reset();
  engine::Input::SetScreenSize(screenWidth, screenHeight);
  // Loader::Load replaces these zeros with the stored level and scene, or 1.
  Services::levelNumber = 0;
  Services::sceneNumber = 0;
  Services::points = 0;
  Services::courseScene = 0;
  Services::sound.Reset();
  RunStats::Reset();
  paused_ = false;
}

bool RunningGame::Paused() { return PauseMenu::IsPaused(); }

int RunningGame::Frame(float dt) {
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  // With no active scene the engine's frame runs regardless of the pause.
  if (scene && Paused()) {
    PauseMenu::PausedFrame(*scene);
    return 0;
  }
  return engine::FrameLoop::Frame(dt);
}

bool RunningGame::PressKey(std::string_view key) {
  if (key == "escape" || key == "p") PauseMenu::Toggle();
  else if (key == "focus-lost") PauseMenu::Pause();
  else if (key == "r") PauseMenu::Restart();
  else return false;
  // True means the name was recognised, not that the pause or restart took effect.
  return true;
}

}  // namespace Dravent
