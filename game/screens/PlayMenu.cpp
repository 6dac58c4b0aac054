#include "game/screens/PlayMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/frame/SceneObjects.h"
#include "game/frame/Services.h"
#include "game/outcome/WinColliderCheck.h"
#include "game/player/Player.h"

namespace Dravent {

float CourseFraction(float startZ, float finishZ, float z) {
  const float length = finishZ - startZ;
  if (!(std::fabs(length) > 1e-4f)) return 0;
  const float f = (z - startZ) / length;
  return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

void PlayMenu::Update() {
  if (currentPoints != Services::points) UpdatePoints();
  UpdateCourse();
}

void PlayMenu::UpdateCourse() {
  if (!courseFill) return;
  // Looked up once: a search of the scene every frame would cost more than the bar is worth.
  if (!sceneObjects_) sceneObjects_ = scene().FindObjectOfType<SceneObjects>();
  const SceneObjects* objects = sceneObjects_.Get();
  if (!objects || !objects->player || !objects->winZone) return;
  const float z = objects->player->transform().position().z;
  if (!courseKnown_) {
    courseKnown_ = true;
    startZ_ = z;
  }
  courseFraction_ = CourseFraction(startZ_, objects->winZone->transform().position().z, z);
  // The fill's right edge moves; its left edge stays at the bar's start.
  courseFill->anchorMax.x = courseFraction_;
}

void PlayMenu::UpdatePoints() {
  currentPoints = Services::points;
  progress->text = std::to_string(currentPoints);
}

void PlayMenu::ShowRedScreen() { redSreen->Show(false, 2); }

}  // namespace Dravent
