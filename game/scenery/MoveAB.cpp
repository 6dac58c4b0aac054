#include "game/scenery/MoveAB.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace Dravent {

void MoveAB::Start() {
  t = offset;
  // The markers must not ride along with the object they steer, so they move to an anchor of
  // their own at the parent's origin, keeping their world placement.
  engine::GameObject* anchor = scene().CreateGameObject(gameObject().name + " Path", transform().parent());
  if (a) a->SetParent(&anchor->transform(), true);
  if (b) b->SetParent(&anchor->transform(), true);
}

void MoveAB::Update() {
  // The turn is decided from the value before the step, so t passes an end by one step at most;
  // the clamp below holds the object on the end point for that frame.
  const float t0 = t;
  if (t0 <= 0) side = true;
  if (t0 >= 1) side = false;
  const float step = engine::Time::deltaTime * speed;
  t = side ? t0 + step : t0 - step;

  // A marker destroyed with the rest of its scenery leaves nothing to move between.
  if (!a || !b) return;
  transform().SetPosition(engine::Lerp(a->position(), b->position(), t));  // Lerp clamps t to 0..1
}

}  // namespace Dravent
