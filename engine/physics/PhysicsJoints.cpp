// Spring joints as Bullet constraints.
#include <algorithm>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

// A joint's spring is held to omega * dt at most this (omega = sqrt(spring / reduced mass)).
constexpr float kMaxSpringOmegaDt = 0.5f;

}  // namespace

void PhysicsWorld::Impl::DropJoint(JointState& js) {
  if (js.constraint) {
    world.removeConstraint(js.constraint.get());
    js.constraint.reset();
  }
  if (js.a) EraseValue(js.a->joints, &js);
  if (js.b) EraseValue(js.b->joints, &js);
  js.a = js.b = nullptr;
}

void PhysicsWorld::Impl::RebuildJoint(JointState& js) {
  DropJoint(js);
  js.dirty = false;
  SpringJoint& j = *js.joint;
  Rigidbody* own = j.gameObject().GetComponent<Rigidbody>();
  Rigidbody* conn = j.connectedBody.Get();
  js.connectedSeen = conn;
  js.connectedWasSet = j.connectedBody.WasSet();
  js.anchor = j.anchor;
  js.autoConfigure = j.autoConfigureConnectedAnchor;
  BodyState* a = own ? PhysicsAccess::Get(*own) : nullptr;
  BodyState* b = conn ? PhysicsAccess::Get(*conn) : nullptr;
  if (!a || a == b || (js.connectedWasSet && !b)) {
    js.connectedAnchor = j.connectedAnchor;
    js.spring = j.spring;
    js.damper = j.damper;
    return;
  }
  Vec3 worldAnchor = own->transform().TransformPoint(j.anchor);
  // Auto-configuration takes the connected anchor once per connection. Joints are also rebuilt when
  // any other body comes or goes, and taking it again then would make a stretched pose (a ragdoll
  // mid-fall) the new rest pose.
  if (!js.autoConfigure) js.configured = false;  // switched on again, it takes the anchor anew
  const bool connection = !js.configured || conn != js.configuredBody || j.anchor != js.configuredAnchor;
  if (js.autoConfigure && connection) {
    j.connectedAnchor = conn ? conn->transform().InverseTransformPoint(worldAnchor) : worldAnchor;
    js.configured = true;
    js.configuredBody = conn;
    js.configuredAnchor = j.anchor;
  }
  js.connectedAnchor = j.connectedAnchor;
  Vec3 worldOther = conn ? conn->transform().TransformPoint(j.connectedAnchor) : j.connectedAnchor;
  // The frames are taken from the transforms, not from Bullet's poses: a body that game code moved
  // (a template placed after it switched on, a teleport) reaches Bullet only after this rebuild, and
  // a frame taken from the old pose would carry the move as a lever arm that swings as the body turns.
  const btTransform poseA = BodyFrame(*a);
  const btTransform poseB = b ? BodyFrame(*b) : btTransform::getIdentity();
  btTransform frameA(btQuaternion::getIdentity(), poseA.inverse() * ToBt(worldAnchor));
  btRigidBody& rbB = b ? *b->body : btTypedConstraint::getFixedBody();
  btTransform frameB(btQuaternion::getIdentity(), poseB.inverse() * ToBt(worldOther));
  // The frames keep their world orientation relative to each body; only the anchors' offset is sprung.
  frameA.setBasis(poseA.getBasis().transpose());
  frameB.setBasis(poseB.getBasis().transpose());
  js.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, rbB, frameA, frameB);
  btGeneric6DofSpring2Constraint& c = *js.constraint;
  // Lower above upper: every axis is free; the springs do the work.
  c.setLinearLowerLimit(btVector3(1, 1, 1));
  c.setLinearUpperLimit(btVector3(-1, -1, -1));
  c.setAngularLowerLimit(btVector3(1, 1, 1));
  c.setAngularUpperLimit(btVector3(-1, -1, -1));
  for (int i = 0; i < 3; ++i) {
    c.enableSpring(i, true);
    c.setEquilibriumPoint(i, 0);
  }
  world.addConstraint(&c, true);
  js.a = a;
  js.b = b;
  a->joints.push_back(&js);
  if (b) b->joints.push_back(&js);
  js.spring = j.spring;
  js.damper = j.damper;
  js.ApplyGains();
  if (b) b->body->activate(true);
}

void JointState::ApplyGains() {
  if (!constraint) return;
  // Bullet's own cap (omega * dt <= 1/4) leaves a stiff joint at a small part of its strength, and a
  // ragdoll's bones then sag apart. The solver carries the spring stably well past it (chains of three
  // joints on one body were seen to ring up near omega * dt = 1.5), so the cap here is twice Bullet's
  // frequency. It depends on the masses, so a body's settings (kinematic to dynamic) re-apply it.
  const float invA = a->body->getInvMass(), invB = b ? b->body->getInvMass() : 0;
  float k = std::max(0.0f, spring);
  if (invA + invB > 0) {
    const float dt = Time::fixedDeltaTime;
    const float cap = kMaxSpringOmegaDt * kMaxSpringOmegaDt / (dt * dt * (invA + invB));
    k = std::min(k, cap);
  }
  for (int i = 0; i < 3; ++i) {
    constraint->setStiffness(i, k, false);
    // Bullet's damping limit (damper * dt <= mass) stays: beyond it the damper overshoots.
    constraint->setDamping(i, std::max(0.0f, damper));
  }
  a->body->activate(true);
}

}  // namespace engine
