#include "game/screens/FirstPlayHint.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/frame/SceneObjects.h"
#include "game/frame/Services.h"
#include "game/screens/PlayerSettings.h"

namespace Dravent {

namespace {
bool Up(const engine::Handle<UIController>& panel) { return panel && panel->_container && panel->_container->activeSelf(); }
}  // namespace

void FirstPlayHint::Update() {
  if (done_) return;
  if (!showing_) {
    if (Services::levelNumber != 1 || PlayerSettings::hintSeen()) {
      done_ = true;
      return;
    }
    // The run has begun when the play screen is up.
    const auto* ui = gameObject().GetComponentInParent<UIObjects>();
    if (!ui || !Up(ui->playMenu)) return;
    showing_ = true;
    shownFor_ = 0;
    if (finger) fingerX_ = finger->anchoredPosition.x;
    Show(true, 0.3f);
  }
  shownFor_ += engine::Time::deltaTime;
  if (finger) finger->anchoredPosition.x = fingerX_ + swing * std::sin(shownFor_ * 3.0f);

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
    Show(false, 0.5f);
  }
}

}  // namespace Dravent
