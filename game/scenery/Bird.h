#pragma once
// One bird of a flock. It hangs on its spring joint from the flock's anchor, sits idle (a
// kinematic body) until the flock takes off, then flies as a physical body dragged along by the
// spring. It fades in over two seconds after the flock has set it up.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Renderer.h"

namespace Dravent {

class Bird : public engine::BehaviourT<Bird> {
 public:
  // Fade-in progress gained per second.
  static constexpr float kFadeRate = 0.5f;

  engine::Handle<engine::Rigidbody> rb;        // the bird's body
  engine::Handle<engine::Animator> animator;   // int parameters "Up" and "Forward"
  engine::Handle<engine::Renderer> _renderer;  // the body, faded in at the start
  float drag = 0;                              // the body's authored drag, restored at take-off
  float _rand = 0;                             // the spring bonus given at Init
  float visibility = 1;                        // fade-in progress, 0 to 1
  engine::Handle<engine::SpringJoint> joint;   // the bird's spring, from Init
  bool _isAttacked = false;                    // not used

  // Hangs the bird from `connected` with `springBonus` added to its spring, and starts the fade.
  void Init(engine::Rigidbody* connected, float springBonus);
  // Take-off: flying animation, a physical body with its authored drag.
  void FlyUp();
  // Sitting: idle animation, a kinematic body.
  void Idle();
  // Advances the fade-in; shadows come once the bird is half visible.
  void Update() override;

 private:
  void Paint(float alpha, bool shadows);
};

}  // namespace Dravent
