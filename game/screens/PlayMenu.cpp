#include "game/screens/PlayMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/frame/Constants.h"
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

namespace {
constexpr float kEarnedLife = 1;  // seconds the "+N" rises before it goes, as a toll's does
}  // namespace

void PlayMenu::Update() {
  if (currentPoints != Services::points) UpdatePoints();
  // Looked up once: a search of the scene every frame would cost more than the bar is worth.
  if (!sceneObjects_) sceneObjects_ = scene().FindObjectOfType<SceneObjects>();
  UpdateCourse();
  UpdateHitPoints();
}

void PlayMenu::UpdateHitPoints() {
  if (!hitPoints) return;
  const SceneObjects* objects = sceneObjects_.Get();
  if (!objects || !objects->player) return;
  // Hits after death still lower the count; the pips stop at none.
  const int hp = std::max(0, objects->player->hp);
  if (fullHp_ < 0) fullHp_ = hp;
  if (hp == shownHp_) return;
  shownHp_ = hp;
  for (int i = 0; i < hitPoints->childCount(); ++i) {
    engine::GameObject& pip = hitPoints->GetChild(i)->gameObject();
    pip.SetActive(i < fullHp_);
    if (pip.transform().childCount() > 0) pip.transform().GetChild(0)->gameObject().SetActive(i < hp);
  }
}

void PlayMenu::ShowEarned(engine::Vec3 at, int amount) {
  if (!earnedText || amount <= 0) return;
  // As a toll's text: a holder of its own at the point carries the copy off after its second.
  engine::GameObject& holder = *scene().CreateGameObject("Earned +" + std::to_string(amount));
  holder.transform().SetPosition(at);
  engine::GameObject& shown = *scene().Instantiate(*earnedText, &holder.transform());
  if (shown.transform().childCount() > 0)
    if (auto* label = shown.transform().GetChild(0)->gameObject().GetComponent<engine::Text>())
      label->text = "+" + std::to_string(amount);
  shown.SetActive(true);
  if (auto* animator = shown.GetComponent<engine::Animator>()) animator->Play(AnimParams::fade);
  scene().Destroy(&holder, kEarnedLife);
}

void ShowEarnedPoints(engine::Scene& scene, engine::Vec3 at, int amount) {
  if (amount <= 0) return;
  if (PlayMenu* menu = scene.FindObjectOfType<PlayMenu>()) menu->ShowEarned(at, amount);
}

void PlayMenu::UpdateCourse() {
  const SceneObjects* objects = sceneObjects_.Get();
  if (!objects || !objects->player || !objects->winZone) return;
  const float z = objects->player->transform().position().z;
  if (!courseKnown_) {
    courseKnown_ = true;
    startZ_ = z;
  }
  courseFraction_ = CourseFraction(startZ_, objects->winZone->transform().position().z, z);
  // The fill's right edge moves; its left edge stays at the bar's start.
  if (courseFill) courseFill->anchorMax.x = courseFraction_;
}

void PlayMenu::UpdatePoints() {
  currentPoints = Services::points;
  progress->text = std::to_string(currentPoints);
}

void PlayMenu::ShowRedScreen() { redSreen->Show(false, 2); }

}  // namespace Dravent
