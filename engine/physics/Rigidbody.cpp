/*
 * Carries a component's calls to the Bullet body held in its BodyState. That state exists only
 * while the body is in a physics world; until then linear and angular velocities gather in two
 * pending fields. Calls that change motion fetch the state through Live, which first applies
 * waiting changes, so a push acts on the body as the fields now describe it; they then report to
 * the world through Stir and wake the body. The velocity getters, IsSleeping and WakeUp read the
 * state as it stands, without that refresh.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

// The body with every pending change applied, or nullptr outside the world.
BodyState* Live(const Rigidbody& rb) {
  BodyState* bs = PhysicsAccess::Get(rb);
  if (!bs) return nullptr;
  // Structure is brought up to date before the body's own fields are read. With no world found,
  // the state is returned unrefreshed.
  if (auto* w = FindWorld(rb.scene())) {
    w->SyncStructure();
    w->RefreshBody(*bs);
  }
  return bs;
}

// The body's velocity is set outside a step.
void Stir(const Rigidbody& rb, BodyState& bs) {
  if (auto* w = FindWorld(rb.scene())) w->Stir(bs);
}

}  // namespace

void Rigidbody::OnEnable() { scene().Module<PhysicsWorld>().impl().AddBody(*this); }

void Rigidbody::OnDisable() {
  if (auto* w = FindWorld(scene())) w->RemoveBody(*this);
}

Vec3 Rigidbody::velocity() const {
  BodyState* bs = PhysicsAccess::Get(*this);
  return bs ? FromBt(bs->body->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (BodyState* bs = Live(*this)) {
    bs->body->setLinearVelocity(ToBt(v));
    Stir(*this, *bs);
    // Bullet does not move a sleeping body, so without the wake-up a new velocity would have no
    // effect on one at rest.
    if (!bs->kinematic) bs->body->activate(true);
  } else {
    pendingVelocity_ = v;
  }
}

Vec3 Rigidbody::angularVelocity() const {
  BodyState* bs = PhysicsAccess::Get(*this);
  return bs ? FromBt(bs->body->getAngularVelocity()) : pendingAngular_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (BodyState* bs = Live(*this)) {
    bs->body->setAngularVelocity(ToBt(w));
    Stir(*this, *bs);
    if (!bs->kinematic) bs->body->activate(true);
  } else {
    pendingAngular_ = w;
  }
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  BodyState* bs = Live(*this);
  // An impulse of 10 on a mass of 2 adds 5 to the pending velocity. Force and Acceleration act
  // over a step, so they are dropped here.
  if (!bs) {
    // Before the body joins the world only the immediate modes can take effect.
    if (mode == ForceMode::Impulse) pendingVelocity_ += force / (mass > 1e-4f ? mass.value() : 1e-4f);
    else if (mode == ForceMode::VelocityChange) pendingVelocity_ += force;
    return;
  }
  if (bs->kinematic) return;
  Stir(*this, *bs);
  btRigidBody& b = *bs->body;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(f); break;
    // Dividing by the inverse mass multiplies by the mass, which Bullet divides out again: for
    // mass 2, an acceleration of 3 becomes a force of 6. Kinematic bodies have already returned.
    case ForceMode::Acceleration: b.applyCentralForce(f / b.getInvMass()); break;
    case ForceMode::Impulse: b.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + f); break;
  }
  b.activate(true);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  BodyState* bs = Live(*this);
  // Only VelocityChange is kept; the other modes are dropped while there is no Bullet body.
  if (!bs) {
    if (mode == ForceMode::VelocityChange) pendingAngular_ += torque;
    return;
  }
  if (bs->kinematic) return;
  Stir(*this, *bs);
  btRigidBody& b = *bs->body;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b.applyTorque(t); break;
    // The inverse of the inverse inertia tensor is the inertia in world axes, so the torque yields
    // the asked angular acceleration whatever the body's shape.
    case ForceMode::Acceleration: b.applyTorque(b.getInvInertiaTensorWorld().inverse() * t); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t); break;
  }
  b.activate(true);
}

void Rigidbody::AddExplosionForce(float force, Vec3 at, float radius, float upwardsModifier, ForceMode mode) {
  const Vec3 p = position();
  const float distance = Distance(p, at);
  // Written as negations so that a NaN radius or distance also returns. Past this line the radius
  // is positive and the falloff lies above 0: force 100, radius 10 and distance 4 give 60.
  if (!(radius > 0) || !(distance < radius)) return;
  Vec3 dir = (p - (at - Vec3{0, upwardsModifier, 0})).Normalized();
  // A body exactly at the lowered point has no direction away from it and is pushed straight up.
  if (dir == Vec3::Zero()) dir = Vec3::Up();
  AddForce(dir * (force * (1 - distance / radius)), mode);
}

void Rigidbody::SetKinematic(bool on) {
  // The field is assigned first, so that the refresh in Live finds the new value. Outside the
  // world, only the field changes.
  isKinematic = on;
  Live(*this);
}

void Rigidbody::SetUseGravity(bool on) {
  useGravity = on;
  Live(*this);
}

// The transform is the truth: a dynamic body wrote its pose there, and a teleport is read from there.
Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }

bool Rigidbody::IsSleeping() const {
  BodyState* bs = PhysicsAccess::Get(*this);
  return bs && !bs->kinematic && !bs->body->isActive();
}

void Rigidbody::WakeUp() {
  if (BodyState* bs = PhysicsAccess::Get(*this); bs && !bs->kinematic) bs->body->activate(true);
}

}  // namespace engine
