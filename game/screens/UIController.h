#pragma once
// A screen panel: shown or hidden at once, or by a linear fade of its canvas group's alpha. The
// panel's own object stays active (so behaviours on it keep running); what appears and goes is
// its first child, the container.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ecs/World.h"

namespace engine {
class CanvasGroup;
}

namespace Dravent {

class UIController : public engine::BehaviourT<UIController> {
 public:
  // The entity world, set by the screens' start-up on every active panel.
  engine::ecs::World* world = nullptr;

  // Shows (isTrue) or hides the panel: at once when fadeTime <= 0, else fading over fadeTime s.
  // A call stops any fade in progress, so the latest call always wins.
  void Show(bool isTrue, float fadeTime);

  // The canvas group on the panel's own object (found on creation).
  engine::Handle<engine::CanvasGroup> _canvas;
  // The panel's first child, which holds everything visible (found on creation).
  engine::Handle<engine::GameObject> _container;

  void Awake() override;

 private:
  engine::Routine FadeIn(float speed);
  engine::Routine FadeOut(float speed);
};

// Whether a panel is up: its container shows (whether or not a fade has finished), which it does
// only while it and every object above it are active. CurrentScreen.h picks the screen on top.
inline bool IsUp(const engine::Handle<UIController>& panel) {
  return panel && panel->_container && panel->_container->activeInHierarchy();
}

}  // namespace Dravent
