#include "engine/core/SceneManager.h"

#include <string>

#include "engine/core/Diagnostics.h"
#include "engine/core/Scene.h"

namespace engine {

SceneManager::Loader SceneManager::loader_;
int SceneManager::sceneCount_ = 0;
int SceneManager::pending_ = -1;
std::unique_ptr<Scene> SceneManager::active_;
bool SceneManager::inFrame_ = false;
int SceneManager::switching_ = 0;
int SceneManager::chained_ = -1;

void SceneManager::SetLoader(Loader loader, int sceneCount) {
  loader_ = std::move(loader);
  sceneCount_ = sceneCount;
}

void SceneManager::LoadScene(int buildIndex) { pending_ = buildIndex; }

bool SceneManager::LoadSceneNow(int buildIndex) {
  if (!loader_ || buildIndex < 0 || buildIndex >= sceneCount_) {
    Diagnose(DiagLevel::Error, "",
             "there is no scene " + std::to_string(buildIndex) + " in the build (" + std::to_string(sceneCount_) +
                 " scenes)");
    return false;
  }
  // Destroying the scene whose steps are on the stack would pull it out from under them.
  if (switching_ > 0) {
    chained_ = buildIndex;
    return true;
  }
  if (inFrame_) {
    pending_ = buildIndex;
    return true;
  }
  std::unique_ptr<Scene> next = loader_(buildIndex);
  if (!next) return false;
  SetActiveScene(std::move(next));
  return true;
}

void SceneManager::SetActiveScene(std::unique_ptr<Scene> scene) {
  ++switching_;
  active_.reset();
  active_ = std::move(scene);
  if (active_) active_->Awaken();
  --switching_;
  // A scene that asked for another while it woke (a loader scene) gets it now.
  if (switching_ == 0 && chained_ >= 0) {
    int next = chained_;
    chained_ = -1;
    LoadSceneNow(next);
  }
}

void SceneManager::ApplyPendingLoad() {
  if (pending_ < 0) return;
  int idx = pending_;
  pending_ = -1;
  LoadSceneNow(idx);
}

void SceneManager::Shutdown() {
  // Loads asked for by the dying scene are dropped with it.
  ++switching_;
  active_.reset();
  --switching_;
  chained_ = -1;
  loader_ = nullptr;
  sceneCount_ = 0;
  pending_ = -1;
}

}  // namespace engine
