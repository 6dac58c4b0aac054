#include "game/screens/UIController.h"

#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace Dravent {

void UIController::Awake() {
  _canvas = gameObject().GetComponent<engine::CanvasGroup>();
  engine::Transform& t = transform();
  _container = t.childCount() > 0 ? &t.GetChild(0)->gameObject() : nullptr;
}

void UIController::Show(bool isTrue, float fadeTime) {
  StopAllRoutines();
  // A panel without its canvas group or container is refused when the scene loads; a panel
  // built in code without them is left alone rather than crashing the frame.
  if (!_canvas || !_container) return;
  if (fadeTime > 0) {
    StartRoutine(isTrue ? FadeIn(1.0f / fadeTime) : FadeOut(1.0f / fadeTime));
    return;
  }
  _canvas->interactable = isTrue;
  _canvas->alpha = isTrue ? 1.0f : 0.0f;
  _container->SetActive(isTrue);
}

engine::Routine UIController::FadeIn(float speed) {
  _canvas->interactable = true;
  _container->SetActive(true);
  float v = 0;
  _canvas->alpha = 0;
  co_await engine::NextFrame();
  for (;;) {
    v += engine::Time::deltaTime * speed;
    // The last alpha written stays (1 or just below); it is not rounded up.
    if (v > 1) co_return;
    if (!_canvas) co_return;
    _canvas->alpha = v;
    co_await engine::NextFrame();
  }
}

engine::Routine UIController::FadeOut(float speed) {
  _canvas->interactable = false;
  // Always from a fully visible panel, also when it was hidden.
  _container->SetActive(true);
  float v = 1;
  _canvas->alpha = 1;
  co_await engine::NextFrame();
  for (;;) {
    v -= engine::Time::deltaTime * speed;
    if (v < 0) co_return;
    if (!_canvas || !_container) co_return;
    _canvas->alpha = v;
    if (v < 0.05f) _container->SetActive(false);
    co_await engine::NextFrame();
  }
}

}  // namespace Dravent
