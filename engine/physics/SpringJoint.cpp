#include "engine/physics/SpringJoint.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

void SpringJoint::SetSpring(float strength) {
  spring = strength;
  JointState* js = state_.get();
  if (!js || !js->constraint) return;  // the next step reads the field
  js->spring = strength;
  for (int i = 0; i < 3; ++i) js->constraint->setStiffness(i, std::max(0.0f, strength));
  if (js->a) js->a->body->activate(true);
}

void SpringJoint::RemapReferences(const CloneMap& map) {
  Component::RemapReferences(map);
  map.Remap(connectedBody);
}

void SpringJoint::OnEnable() { scene().Module<PhysicsWorld>().impl().AddJoint(*this); }

void SpringJoint::OnDisable() {
  if (auto* w = FindWorld(scene())) w->RemoveJoint(*this);
}

}  // namespace engine
