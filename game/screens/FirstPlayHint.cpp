#include "game/screens/FirstPlayHint.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/frame/SceneObjects.h"
#include "game/frame/Services.h"
#include "game/screens/PlayerSettings.h"

namespace Dravent {

namespace {
constexpr float kFadeOut = 0.5f;
// The rule takes two lines, set smaller than the one-line lesson so that both fit the hint's pill.
constexpr float kRuleSize = 44, kDragSize = 56;
}  // namespace

void FirstPlayHint::Update() {
  if (done_) {
    // A fade-out whose last steps are longer than the final twentieth ends without switching the
    // container off (a slow frame in a window); once its time is up the hint goes for certain.
    if (hiding_ > 0 && (hiding_ -= engine::Time::deltaTime) <= 0) Show(false, 0);
    return;
  }
  if (!showing_) {
    if (Services::levelNumber != 1 || PlayerSettings::hintSeen()) {
      done_ = true;
      return;
    }
    // The run has begun when the play screen is up.
    const auto* ui = gameObject().GetComponentInParent<UIObjects>();
    if (!ui || !IsUp(ui->playMenu)) return;
    showing_ = true;
    shownFor_ = 0;
    if (finger) fingerX_ = finger->anchoredPosition.x;
    label_ = gameObject().GetComponentInChildren<engine::Text>(true);
    Show(true, 0.3f);
  }
  // The run is over: the hint waits for the next one.
  if (const auto* ui = gameObject().GetComponentInParent<UIObjects>(); ui && (IsUp(ui->winMenu) || IsUp(ui->looseMenu))) {
    showing_ = false;
    done_ = true;
    Show(false, 0);
    return;
  }
  shownFor_ += engine::Time::deltaTime;
  if (finger) finger->anchoredPosition.x = fingerX_ + swing * std::sin(shownFor_ * 3.0f);
  if (label_) {
    const bool rule = static_cast<int>(shownFor_ / kLessonSeconds) % 2 == 0;
    label_->text = rule ? kRule : kDrag;
    label_->fontSize = rule ? kRuleSize : kDragSize;
  }

  using engine::Input;
  const engine::Vec3 p = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    pressed_ = true;
    pressX_ = p.x;
    pressY_ = p.y;
  }
  if (!Input::GetMouseButton(0) && !Input::GetMouseButtonUp(0)) pressed_ = false;
  if (pressed_ && std::hypot(p.x - pressX_, p.y - pressY_) >= dragPixels) {
    showing_ = false;
    done_ = true;
    PlayerSettings::SetHintSeen(true);
    Show(false, kFadeOut);
    hiding_ = kFadeOut + 0.1f;
  }
}

}  // namespace Dravent
