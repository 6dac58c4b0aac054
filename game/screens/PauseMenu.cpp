#include "game/screens/PauseMenu.h"

#include "engine/core/Scene.h"
#include "engine/ui/CanvasModule.h"
#include "game/frame/SceneObjects.h"
#include "game/frame/RunningGame.h"
#include "game/frame/Services.h"

namespace Dravent {

void PauseMenu::Awake() {
  UIController::Awake();
  // A new level starts running, whatever the scene before it was doing.
  RunningGame::paused_ = false;
}

void PauseMenu::OnDestroy() { RunningGame::paused_ = false; }

PauseMenu* PauseMenu::Active() {
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  return scene ? scene->FindObjectOfType<PauseMenu>() : nullptr;
}

bool PauseMenu::CanPause() const {
  const auto* ui = gameObject().GetComponentInParent<UIObjects>();
  if (!ui) return false;
  return IsUp(ui->playMenu) && !IsUp(ui->winMenu) && !IsUp(ui->looseMenu);
}

bool PauseMenu::IsPaused() { return RunningGame::paused_ && Active(); }

bool PauseMenu::Pause() {
  PauseMenu* menu = Active();
  if (!menu) return false;
  if (RunningGame::paused_) return true;
  if (!menu->CanPause()) return false;
  RunningGame::paused_ = true;
  // At once: no fade could run, since nothing runs while paused.
  menu->Show(true, 0);
  Services::sound.SetMusicDucked(true);
  menu->putAway_.clear();
  for (auto& panel : menu->covers)
    if (IsUp(panel)) {
      panel->_container->SetActive(false);
      menu->putAway_.push_back(panel->_container);
    }
  return true;
}

void PauseMenu::Resume() {
  PauseMenu* menu = Active();
  const bool wasPaused = RunningGame::paused_;
  RunningGame::paused_ = false;
  if (!menu) return;
  // Only a pause's own ducking is undone: a resume asked for on the lose screen leaves it down.
  if (wasPaused) Services::sound.SetMusicDucked(false);
  if (menu->settings) menu->settings->Show(false, 0);
  menu->Show(false, 0);
  for (auto& content : menu->putAway_)
    if (content) content->SetActive(true);
  menu->putAway_.clear();
}

void PauseMenu::Toggle() {
  if (IsPaused()) Resume();
  else Pause();
}

void PauseMenu::Restart() {
  if (!Active()) return;  // the loader, or a scene without the screens
  Resume();
  Services::LoadScene();
}

void PauseMenu::PausedFrame(engine::Scene& scene) {
  if (auto* canvases = scene.FindModule<engine::CanvasModule>()) canvases->PreUpdate(scene);
}

void PauseMenu::PauseButton() { Pause(); }
void PauseMenu::ResumeButton() { Resume(); }
void PauseMenu::RestartButton() { Restart(); }
void PauseMenu::SettingsButton() {
  if (settings) settings->Show(true, 0);
}

}  // namespace Dravent
