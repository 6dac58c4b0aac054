#include "game/scenery/Bird.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/frame/Constants.h"

namespace Dravent {

void Bird::Init(engine::Rigidbody* connected, float springBonus) {
  _rand = springBonus;
  if (rb) drag = rb->drag;
  joint = gameObject().GetComponent<engine::SpringJoint>();
  if (joint) {
    joint->connectedBody = connected;
    joint->SetSpring(joint->spring + springBonus);
  }
  visibility = 0;
}

void Bird::FlyUp() {
  if (animator) {
    animator->SetInteger(AnimParams::up, 1);
    animator->SetInteger(AnimParams::forward, 0);
  }
  if (rb) {
    rb->SetKinematic(false);
    rb->drag = drag;
  }
}

void Bird::Idle() {
  if (animator) {
    animator->SetInteger(AnimParams::up, 0);
    animator->SetInteger(AnimParams::forward, 0);
  }
  if (rb) rb->SetKinematic(true);
}

void Bird::Update() {
  if (visibility < 1) {
    // The alpha written is the value before the step, so the bird starts fully clear.
    const float alpha = visibility;
    visibility += engine::Time::deltaTime * kFadeRate;
    Paint(alpha, visibility >= 0.5f);
    if (visibility >= 1) {
      // Left at the last step's alpha, just below 1, the bird would stay a blended, sorted
      // object for the rest of the level; it ends opaque instead.
      visibility = 1;
      Paint(1, true);
    }
  } else {
    visibility = 1;
    if (_renderer) _renderer->castShadows = true;
  }
}

void Bird::Paint(float alpha, bool shadows) {
  // The body renderer and the wings and other parts below the bird fade as one.
  auto paint = [&](engine::Renderer& r) {
    engine::Material& m = r.material();
    m.color.a = alpha;
    r.castShadows = shadows;
  };
  if (_renderer) paint(*_renderer);
  for (engine::Renderer* r : gameObject().GetComponentsInChildren<engine::Renderer>(true))
    if (r != _renderer.Get()) paint(*r);
}

}  // namespace Dravent
