#pragma once
// Makes a bone follow this object's rotation instead of its animation: the spine turns with the
// object that carries this behaviour (the shield ring's aim, a turret man's tower).
#include "engine/core/Component.h"

namespace Dravent {

class SpineRotate : public engine::BehaviourT<SpineRotate> {
 public:
  engine::Handle<engine::Transform> spine;  // the bone whose world rotation is driven

  // Starts from the bone's pose, so switching on does not snap the bone.
  void Start() override;
  // After the frame's animation pose: the bone takes this object's world rotation.
  void LateUpdate() override;
};

}  // namespace Dravent
