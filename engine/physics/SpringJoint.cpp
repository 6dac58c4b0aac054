/*
 * Ties the spring component to the physics world, which is told when the joint comes and goes.
 */
#include "engine/physics/SpringJoint.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

void SpringJoint::SetSpring(float strength) {
  spring = strength;
  JointState* js = state_.get();
  if (!js || !js->constraint) return;  // the next step reads the field
  // ApplyGains takes no argument and works from the state, so the new strength must be stored
  // there first.
  js->spring = strength;
  js->ApplyGains();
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
