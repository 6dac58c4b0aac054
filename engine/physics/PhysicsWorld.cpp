#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

// Bodies below these speeds for two seconds go to rest.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
constexpr float kMinMass = 1e-4f;
// A joint's spring is held to omega * dt at most this (omega = sqrt(spring / reduced mass)).
constexpr float kMaxSpringOmegaDt = 0.5f;

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

int LayerGroup(int layer) { return static_cast<int>(1u << (layer & 31)); }

// Bullet damps by (1 - d)^dt each step; this d makes the step factor 1 / (1 + drag * dt).
float BulletDamping(float drag) {
  if (!(drag > 0)) return 0;
  const double dt = Time::fixedDeltaTime;
  double perStep = 1.0 / (1.0 + drag * dt);
  return static_cast<float>(1.0 - std::pow(perStep, 1.0 / dt));
}

template <class T>
void EraseValue(std::vector<T>& v, const T& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

template <class T>
void SwapRemove(std::vector<std::unique_ptr<T>>& v, size_t i) {
  if (i + 1 != v.size()) {
    v[i].swap(v.back());
    v[i]->index = i;
  }
  v.pop_back();
}

btTransform Frame(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

// Where a collider's chain stops: below its owner's transform, or past the root when static.
const Transform* ChainEnd(const ColliderState& cs) { return cs.owner ? &cs.owner->rb->transform() : nullptr; }

void RecordChain(ColliderState& cs) {
  cs.chain.clear();
  const Transform* end = ChainEnd(cs);
  for (const Transform* t = &cs.collider->transform(); t != end; t = t->parent())
    cs.chain.push_back({t, t->localPosition(), t->localRotation()});
}

enum class ChainChange { None, Moved, Reparented };

// Compares the live hierarchy with the recorded chain and takes in the new local poses.
ChainChange CheckChain(ColliderState& cs, const Transform& own) {
  if (cs.chain.empty()) return ChainChange::None;  // on the body's own object: nothing can change the owner
  const Transform* t = &own;
  bool moved = false;
  for (ColliderState::Link& l : cs.chain) {
    if (t != l.transform) return ChainChange::Reparented;
    if (t->localPosition() != l.localPos || t->localRotation() != l.localRot) {
      l.localPos = t->localPosition();
      l.localRot = t->localRotation();
      moved = true;
    }
    t = t->parent();
  }
  if (t != ChainEnd(cs)) return ChainChange::Reparented;
  return moved ? ChainChange::Moved : ChainChange::None;
}

}  // namespace

// ---------------------------------------------------------------- filtering

bool ColliderState::onBodyObject() const { return owner && &owner->rb->gameObject() == &collider->gameObject(); }

PairSide SideOf(const btCollisionObject* obj) {
  PairSide s;
  if (obj->getUserIndex() == kBodyObject) {
    auto* bs = static_cast<BodyState*>(obj->getUserPointer());
    s.body = bs;
    s.layer = bs->layer;
    s.solidless = bs->solidless();
  } else if (obj->getUserIndex() == kColliderObject) {
    auto* cs = static_cast<ColliderState*>(obj->getUserPointer());
    s.body = cs->owner;
    s.collider = cs;
    s.trigger = cs->desc.isTrigger;
    s.layer = cs->layer;
  } else {
    s.solidless = true;  // not ours; never pairs
  }
  return s;
}

bool SidesMeet(const PairSide& a, const PairSide& b) {
  if (a.solidless || b.solidless) return false;
  if (!a.body && !b.body) return false;
  if (a.body == b.body) return false;
  if (!Layers::Collides(a.layer, b.layer)) return false;
  if (a.trigger || b.trigger) return true;
  return (a.body && !a.body->kinematic) || (b.body && !b.body->kinematic);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  return SidesMeet(SideOf(static_cast<btCollisionObject*>(p0->m_clientObject)),
                   SideOf(static_cast<btCollisionObject*>(p1->m_clientObject)));
}

ColliderState* ResolveCollider(const btCollisionObject* obj, int childIndex) {
  if (obj->getUserIndex() == kColliderObject) return static_cast<ColliderState*>(obj->getUserPointer());
  if (obj->getUserIndex() != kBodyObject) return nullptr;
  auto* bs = static_cast<BodyState*>(obj->getUserPointer());
  if (bs->solids.empty()) return nullptr;
  if (childIndex >= 0 && static_cast<size_t>(childIndex) < bs->solids.size() && !bs->direct)
    return bs->solids[static_cast<size_t>(childIndex)];
  return bs->solids[0];
}

PhysicsWorld::Impl* FindWorld(Scene& scene) {
  auto* w = scene.FindModule<PhysicsWorld>();
  return w ? &w->impl() : nullptr;
}

// ---------------------------------------------------------------- world

PhysicsWorld::Impl::Impl(Scene& s) : scene(s) {
  world.setGravity(ToBt(gravity));
  btContactSolverInfo& info = world.getSolverInfo();
  info.m_numIterations = 10;
  info.m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD;  // no SOLVER_RANDMIZE_ORDER: repeatable
  info.m_splitImpulse = 1;
  solver.setRandSeed(0);
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Static objects rest; the ones that move are woken for a step and get their AABB refreshed by hand.
  world.setForceUpdateAllAabbs(false);
  world.getDispatchInfo().m_useContinuous = true;
}

PhysicsWorld::Impl::~Impl() {
  // Components are gone by now (modules outlive the objects); only Bullet objects are left to take out.
  for (auto& j : joints)
    if (j->constraint) world.removeConstraint(j->constraint.get());
  for (auto& c : colliders)
    if (c->inWorld) world.removeCollisionObject(c->object.get());
  for (auto& b : bodies)
    if (b->inWorld) world.removeRigidBody(b->body.get());
}

btTransform PhysicsWorld::Impl::BodyFrame(const BodyState& bs) const {
  const Transform& t = bs.rb->transform();
  return Frame(t.position(), t.rotation());
}

btTransform PhysicsWorld::Impl::ColliderWorldFrame(const ColliderState& cs) const {
  const Transform& t = cs.collider->transform();
  return Frame(t.position(), t.rotation()) * cs.offset;
}

BodyState* PhysicsWorld::Impl::FindOwner(const Collider& c) const {
  for (const GameObject* g = &c.gameObject(); g;) {
    if (auto* rb = g->GetComponent<Rigidbody>())
      if (BodyState* bs = PhysicsAccess::Get(*rb)) return bs;
    Transform* p = g->transform().parent();
    g = p ? &p->gameObject() : nullptr;
  }
  return nullptr;
}

// ---- components switching on and off

void PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
  if (PhysicsAccess::Get(rb)) return;
  auto owned = std::make_unique<BodyState>();
  BodyState* bs = owned.get();
  bs->rb = &rb;
  bs->index = bodies.size();
  bodies.push_back(std::move(owned));
  const Transform& t = rb.transform();
  bs->lastPos = t.position();
  bs->lastRot = t.rotation();
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &bs->empty);
  info.m_startWorldTransform = Frame(bs->lastPos, bs->lastRot);
  bs->body = std::make_unique<btRigidBody>(info);
  bs->body->setUserIndex(kBodyObject);
  bs->body->setUserPointer(bs);
  PhysicsAccess::Set(rb, bs);
  RebuildBody(*bs);
  bs->body->setLinearVelocity(ToBt(PhysicsAccess::PendingVelocity(rb)));
  bs->body->setAngularVelocity(ToBt(PhysicsAccess::PendingAngular(rb)));
  PhysicsAccess::PendingVelocity(rb) = {};
  PhysicsAccess::PendingAngular(rb) = {};
  // Colliders below may belong to this body now.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true))
    if (ColliderState* cs = PhysicsAccess::Get(*c)) {
      if (!cs->dirty) dirtyColliders.push_back(cs);
      cs->dirty = true;
    }
  for (auto& j : joints) j->dirty = true;
  structureDirty = true;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb) {
  BodyState* bs = PhysicsAccess::Get(rb);
  if (!bs) return;
  for (JointState* js : std::vector<JointState*>(bs->joints)) DropJoint(*js);
  for (auto& j : joints) j->dirty = true;
  std::vector<ColliderState*> attached = bs->solids;
  attached.insert(attached.end(), bs->triggers.begin(), bs->triggers.end());
  RemoveFromWorld(*bs);
  for (ColliderState* cs : attached) {
    Detach(*cs);
    if (!cs->dirty) dirtyColliders.push_back(cs);
    cs->dirty = true;
  }
  // Colliders without a shape still remember their owner.
  for (auto& c : colliders)
    if (c->owner == bs) c->owner = nullptr;
  PhysicsAccess::Set(rb, nullptr);
  SwapRemove(bodies, bs->index);
  structureDirty = true;
}

void PhysicsWorld::Impl::AddCollider(Collider& c) {
  if (PhysicsAccess::Get(c)) return;
  auto owned = std::make_unique<ColliderState>();
  ColliderState* cs = owned.get();
  cs->collider = &c;
  cs->id = nextColliderId++;
  cs->index = colliders.size();
  colliders.push_back(std::move(owned));
  PhysicsAccess::Set(c, cs);
  dirtyColliders.push_back(cs);
  structureDirty = true;
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
  ColliderState* cs = PhysicsAccess::Get(c);
  if (!cs) return;
  Detach(*cs);
  EraseValue(dirtyColliders, cs);
  PhysicsAccess::Set(c, nullptr);
  SwapRemove(colliders, cs->index);
}

void PhysicsWorld::Impl::AddJoint(SpringJoint& j) {
  if (PhysicsAccess::Get(j)) return;
  auto owned = std::make_unique<JointState>();
  owned->joint = &j;
  owned->index = joints.size();
  PhysicsAccess::Set(j, owned.get());
  joints.push_back(std::move(owned));
  structureDirty = true;
}

void PhysicsWorld::Impl::RemoveJoint(SpringJoint& j) {
  JointState* js = PhysicsAccess::Get(j);
  if (!js) return;
  DropJoint(*js);
  PhysicsAccess::Set(j, nullptr);
  SwapRemove(joints, js->index);
}

// ---- Bullet objects in and out of the world

void PhysicsWorld::Impl::AddToWorld(BodyState& bs) {
  if (bs.inWorld) return;
  world.addRigidBody(bs.body.get(), LayerGroup(bs.layer), -1);
  if (bs.kinematic) bs.body->forceActivationState(DISABLE_DEACTIVATION);
  bs.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(BodyState& bs) {
  if (!bs.inWorld) return;
  world.removeRigidBody(bs.body.get());
  bs.inWorld = false;
}

void PhysicsWorld::Impl::AddToWorld(ColliderState& cs) {
  if (cs.inWorld || !cs.object) return;
  world.addCollisionObject(cs.object.get(), LayerGroup(cs.layer), -1);
  if (cs.owner) {
    cs.object->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // A static object that appears is active for one step so that resting bodies inside it are seen.
    cs.object->forceActivationState(ACTIVE_TAG);
    wokenStatics.push_back(cs.object.get());
  }
  cs.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(ColliderState& cs) {
  if (!cs.inWorld) return;
  world.removeCollisionObject(cs.object.get());
  EraseValue(wokenStatics, cs.object.get());
  cs.inWorld = false;
}

void PhysicsWorld::Impl::Detach(ColliderState& cs) {
  if (BodyState* o = cs.owner) {
    bool wasSolid = std::find(o->solids.begin(), o->solids.end(), &cs) != o->solids.end();
    EraseValue(o->solids, &cs);
    EraseValue(o->triggers, &cs);
    if (wasSolid) {
      // The body's shape refers to this collider's shape: take the body out until it is rebuilt.
      RemoveFromWorld(*o);
      o->body->setCollisionShape(&o->empty);
      o->compound.reset();
      o->direct = false;
      o->rebuild = true;
      structureDirty = true;
    }
  }
  cs.owner = nullptr;
  RemoveFromWorld(cs);
  cs.object.reset();
}

void PhysicsWorld::Impl::Attach(ColliderState& cs) {
  Collider& c = *cs.collider;
  const Transform& t = c.transform();
  cs.owner = FindOwner(c);
  cs.desc = c.Shape();
  cs.scale = t.lossyScale();
  cs.layer = c.gameObject().layer();
  RecordChain(cs);
  BuildShape(cs);
  cs.offset = btTransform(btQuaternion::getIdentity(), ToBt(Scale(cs.desc.center, cs.scale)));
  if (!cs.shape) return;
  if (cs.owner && !cs.desc.isTrigger) {
    cs.owner->solids.push_back(&cs);
    cs.owner->rebuild = true;
    return;
  }
  if (cs.owner) cs.owner->triggers.push_back(&cs);
  cs.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *cs.object;
  o.setCollisionShape(cs.shape.get());
  o.setUserIndex(kColliderObject);
  o.setUserPointer(&cs);
  int flags = cs.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (cs.desc.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  o.setFriction(0.5f);
  cs.lastPos = t.position();
  cs.lastRot = t.rotation();
  o.setWorldTransform(Frame(cs.lastPos, cs.lastRot) * cs.offset);
  AddToWorld(cs);
}

void PhysicsWorld::Impl::RebuildBody(BodyState& bs) {
  RemoveFromWorld(bs);
  bs.compound.reset();
  bs.direct = false;
  btCollisionShape* shape = &bs.empty;
  const btTransform bodyInv = BodyFrame(bs).inverse();
  bs.ForEachCollider(
      [&](ColliderState& s) { s.local = s.onBodyObject() ? s.offset : bodyInv * ColliderWorldFrame(s); });
  if (bs.solids.size() == 1 && bs.solids[0]->onBodyObject() && bs.solids[0]->offset.getOrigin().isZero()) {
    shape = bs.solids[0]->shape.get();
    bs.direct = true;
  } else if (!bs.solids.empty()) {
    bs.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(bs.solids.size()));
    for (ColliderState* s : bs.solids) bs.compound->addChildShape(s->local, s->shape.get());
    shape = bs.compound.get();
  }
  bs.body->setCollisionShape(shape);
  ApplyBodySettings(bs);
  AddToWorld(bs);
  bs.rebuild = false;
}

void PhysicsWorld::Impl::ApplyBodySettings(BodyState& bs) {
  const Rigidbody& rb = *bs.rb;
  btRigidBody& b = *bs.body;
  bs.kinematic = rb.isKinematic;
  bs.gravity = rb.useGravity;
  bs.mass = rb.mass;
  bs.drag = rb.drag;
  bs.angularDrag = rb.angularDrag;
  bs.ccd = rb.continuousDetection;
  bs.layer = rb.gameObject().layer();

  int flags = b.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (bs.solidless()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (bs.kinematic) {
    b.setMassProps(0, btVector3(0, 0, 0));
    // Not static: Bullet then tracks the kinematic motion as velocity, so pushes are right.
    b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    float m = bs.mass >= kMinMass ? bs.mass : kMinMass;  // also catches NaN
    btVector3 inertia(0, 0, 0);
    if (!bs.solidless()) b.getCollisionShape()->calculateLocalInertia(m, inertia);
    for (int i = 0; i < 3; ++i)
      if (!(inertia[i] > 0) || !std::isfinite(inertia[i])) inertia[i] = 0.1f * m;  // a 0.5 m ball
    b.setCollisionFlags(flags);
    b.setMassProps(m, inertia);
    b.updateInertiaTensor();
    b.forceActivationState(ACTIVE_TAG);
    b.setDeactivationTime(0);
  }
  for (JointState* js : bs.joints) js->ApplyGains();
  b.setFlags(bs.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
  b.setGravity(bs.gravity ? ToBt(gravity) : btVector3(0, 0, 0));
  b.setDamping(BulletDamping(bs.drag), BulletDamping(bs.angularDrag));
  b.setSleepingThresholds(kSleepLinear, kSleepAngular);
  b.setFriction(0.5f);
  if (bs.ccd) {
    float r = 0;
    bs.ForEachCollider([&](const ColliderState& s) { r = r > 0 ? std::min(r, s.innerRadius) : s.innerRadius; });
    if (!(r > 0)) r = 0.05f;
    b.setCcdMotionThreshold(r);
    // Smaller than the shape, so that a clamped body still overlaps what it hit.
    b.setCcdSweptSphereRadius(0.8f * r);
  } else {
    b.setCcdMotionThreshold(0);
    b.setCcdSweptSphereRadius(0);
  }
}

void PhysicsWorld::Impl::RefreshBody(BodyState& bs) {
  const Rigidbody& rb = *bs.rb;
  // Mass compared bit for bit, so that a NaN mass does not rebuild the body every step.
  if (rb.isKinematic != bs.kinematic || rb.useGravity != bs.gravity ||
      std::memcmp(&rb.mass, &bs.mass, sizeof(float)) != 0 || rb.continuousDetection != bs.ccd ||
      rb.gameObject().layer() != bs.layer) {
    bool in = bs.inWorld;
    RemoveFromWorld(bs);
    ApplyBodySettings(bs);
    if (in) AddToWorld(bs);
  } else if (rb.drag != bs.drag || rb.angularDrag != bs.angularDrag) {
    bs.drag = rb.drag;
    bs.angularDrag = rb.angularDrag;
    bs.body->setDamping(BulletDamping(bs.drag), BulletDamping(bs.angularDrag));
  }
}

void PhysicsWorld::Impl::Teleport(BodyState& bs, const btTransform& t) {
  bs.body->setCenterOfMassTransform(t);
  bs.body->activate(true);
  if (bs.inWorld) world.updateSingleAabb(bs.body.get());
}

// ---- joints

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

// ---- per-step synchronisation

void PhysicsWorld::Impl::SyncStructure() {
  if (!structureDirty) return;
  structureDirty = false;
  std::vector<ColliderState*> list;
  list.swap(dirtyColliders);
  for (ColliderState* cs : list) {
    cs->dirty = false;
    Detach(*cs);
    Attach(*cs);
  }
  for (auto& b : bodies)
    if (b->rebuild) RebuildBody(*b);
  for (auto& j : joints)
    if (j->dirty) RebuildJoint(*j);
}

void PhysicsWorld::Impl::PushState() {
  SyncStructure();
  auto markDirty = [&](ColliderState& cs) {
    if (!cs.dirty) dirtyColliders.push_back(&cs);
    cs.dirty = true;
    structureDirty = true;
  };
  // Colliders: shape fields, scale, ownership, layer, pose.
  for (auto& owned : colliders) {
    ColliderState& cs = *owned;
    if (cs.dirty) continue;
    Collider& c = *cs.collider;
    const Transform& t = c.transform();
    // A re-parent anywhere between the collider and its owner (or the root) may change the owner.
    const ChainChange chain = CheckChain(cs, t);
    if (chain == ChainChange::Reparented || c.Shape() != cs.desc || t.lossyScale() != cs.scale) {
      markDirty(cs);
      continue;
    }
    if (cs.object) {
      int layer = c.gameObject().layer();
      if (layer != cs.layer) {
        RemoveFromWorld(cs);
        cs.layer = layer;
        AddToWorld(cs);
      }
      Vec3 p = t.position();
      Quat q = t.rotation();
      if (p != cs.lastPos || q != cs.lastRot) {
        cs.lastPos = p;
        cs.lastRot = q;
        cs.object->setWorldTransform(Frame(p, q) * cs.offset);
        if (cs.inWorld) world.updateSingleAabb(cs.object.get());
        if (!cs.owner && cs.object->getActivationState() == ISLAND_SLEEPING) {
          cs.object->setActivationState(ACTIVE_TAG);
          wokenStatics.push_back(cs.object.get());
        }
      }
    } else if (chain == ChainChange::Moved && cs.owner && cs.owner->compound) {
      // A collider below the body object follows the local poses between it and the body.
      const auto& solids = cs.owner->solids;
      const auto child = std::find(solids.begin(), solids.end(), &cs);
      if (child == solids.end()) continue;  // no shape, so no part of the compound
      cs.local = BodyFrame(*cs.owner).inverse() * ColliderWorldFrame(cs);
      cs.owner->compound->updateChildTransform(static_cast<int>(child - solids.begin()), cs.local, true);
      if (cs.owner->inWorld) world.updateSingleAabb(cs.owner->body.get());
    }
  }
  SyncStructure();
  // Bodies: fields, then poses.
  for (auto& owned : bodies) {
    BodyState& bs = *owned;
    RefreshBody(bs);
    const Transform& t = bs.rb->transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    if (p == bs.lastPos && q == bs.lastRot) continue;
    bs.lastPos = p;
    bs.lastRot = q;
    if (bs.kinematic) {
      // Only the world transform: Bullet turns the move into the body's velocity at the step.
      bs.body->setWorldTransform(Frame(p, q));
      if (bs.inWorld) world.updateSingleAabb(bs.body.get());
    } else {
      Teleport(bs, Frame(p, q));
    }
  }
  // Joints: strength and damping in place; anything else rebuilds.
  for (auto& owned : joints) {
    JointState& js = *owned;
    const SpringJoint& j = *js.joint;
    if (j.connectedBody.Get() != js.connectedSeen || j.connectedBody.WasSet() != js.connectedWasSet ||
        j.anchor != js.anchor || j.connectedAnchor != js.connectedAnchor ||
        j.autoConfigureConnectedAnchor != js.autoConfigure) {
      js.dirty = true;
      structureDirty = true;
      continue;
    }
    if (js.constraint && (j.spring != js.spring || j.damper != js.damper)) {
      js.spring = j.spring;
      js.damper = j.damper;
      js.ApplyGains();
    }
  }
  SyncStructure();
}

// ---- the step

namespace {

struct BegunPair {
  Handle<Collider> a, b;
  bool trigger = false;
  Vec3 point{}, normalOnB{};  // normal points from b towards a
  Vec3 velA{}, velB{};
};

Vec3 SideVelocity(const ColliderState* cs) {
  const BodyState* o = cs->owner;
  if (!o) return {};
  return FromBt(o->kinematic ? o->body->getLinearVelocity() : o->preVel);
}

// Collects everything that a swept collider passes and may meet, for trigger pairs.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  PairSide self;
  std::vector<ColliderState*>* out = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    PairSide other = SideOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return (self.trigger || other.trigger) && SidesMeet(self, other);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = ResolveCollider(r.m_hitCollisionObject, child);
    if (c && (self.trigger || c->desc.isTrigger) && std::find(out->begin(), out->end(), c) == out->end())
      out->push_back(c);
    return m_closestHitFraction;  // unchanged: keep every hit, not only the nearest
  }
};

}  // namespace

void PhysicsWorld::Impl::Step(float dt) {
  PushState();
  for (auto& b : bodies)
    if (!b->kinematic) {
      b->prePose = b->body->getWorldTransform();
      b->preVel = b->body->getLinearVelocity();
    }
  world.stepSimulation(dt, 0, dt);
  for (btCollisionObject* o : wokenStatics) o->forceActivationState(ISLAND_SLEEPING);
  wokenStatics.clear();

  // Dynamic bodies write their poses back, parents before children: a parent written after its child
  // would carry the child's transform away from the child's body, and the next step would teleport
  // the child there.
  writeBack.clear();
  for (auto& owned : bodies) {
    BodyState& bs = *owned;
    if (bs.kinematic || !bs.inWorld || !bs.body->isActive()) continue;
    int depth = 0;
    for (const Transform* p = bs.rb->transform().parent(); p; p = p->parent()) ++depth;
    writeBack.push_back({depth, &bs});
  }
  std::stable_sort(writeBack.begin(), writeBack.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [depth, body] : writeBack) {
    BodyState& bs = *body;
    const btTransform& tr = bs.body->getWorldTransform();
    Transform& t = bs.rb->transform();
    t.SetPositionAndRotation(FromBt(tr.getOrigin()), FromBt(tr.getRotation()));
    bs.lastPos = t.position();
    bs.lastRot = t.rotation();
  }

  std::vector<BegunPair> begun;
  next.clear();
  auto record = [&](ColliderState* a, ColliderState* b, bool penetrating, Vec3 point, Vec3 normalOnB) {
    uint64_t key = PairKey(a->id, b->id);
    if (next.count(key)) return;
    bool was = touching.count(key) != 0;
    if (!was && !penetrating) return;
    next.insert(key);
    if (was) return;
    BegunPair p;
    p.a = Handle<Collider>(a->collider);
    p.b = Handle<Collider>(b->collider);
    p.trigger = a->desc.isTrigger || b->desc.isTrigger;
    p.point = point;
    p.normalOnB = normalOnB;
    p.velA = SideVelocity(a);
    p.velB = SideVelocity(b);
    begun.push_back(p);
  };

  // Small fast bodies: Bullet's own sweep stops them at solids but passes triggers; sweep for those here.
  std::vector<ColliderState*> hits;
  for (auto& owned : bodies) {
    BodyState& bs = *owned;
    if (!bs.ccd || bs.kinematic || !bs.inWorld) continue;
    const btTransform& post = bs.body->getWorldTransform();
    btScalar threshold = bs.body->getCcdMotionThreshold();
    if ((post.getOrigin() - bs.prePose.getOrigin()).length2() < threshold * threshold) continue;
    bs.ForEachCollider([&](ColliderState& cs) {
      if (!cs.shape || !cs.shape->isConvex()) return;
      hits.clear();
      SweepCollector cb;
      cb.self = {&bs, &cs, cs.desc.isTrigger, cs.desc.isTrigger ? cs.layer : bs.layer, false};
      cb.out = &hits;
      btTransform from = bs.prePose * cs.local, to = post * cs.local;
      world.convexSweepTest(static_cast<btConvexShape*>(cs.shape.get()), from, to, cb, 0);
      for (ColliderState* other : hits) {
        Vec3 mid = FromBt((from.getOrigin() + to.getOrigin()) * 0.5f);
        record(&cs, other, true, mid, FromBt((from.getOrigin() - to.getOrigin()).normalized()));
      }
    });
  }

  // Contacts that Bullet found in this step.
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      ColliderState* a = ResolveCollider(o0, pt.m_index0);
      ColliderState* b = ResolveCollider(o1, pt.m_index1);
      if (!a || !b || a == b) continue;
      Vec3 point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      // A trigger begins when it truly overlaps; a solid pair as soon as Bullet reports a point, since
      // the solver acts on it in that very step (the speed before it is the impact speed).
      bool begins = a->desc.isTrigger || b->desc.isTrigger ? pt.getDistance() <= 0 : true;
      record(a, b, begins, point, FromBt(pt.m_normalWorldOnB));
    }
  }
  touching.swap(next);

  // Callbacks run last, on handles: they may destroy, switch off and create anything.
  for (const BegunPair& p : begun) {
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? p.a.Get() : p.b.Get();
      Collider* other = side == 0 ? p.b.Get() : p.a.Get();
      if (!self || !other || !PhysicsAccess::Get(*self) || !PhysicsAccess::Get(*other)) continue;
      Collision col;
      if (!p.trigger) {
        col.collider = other;
        col.gameObject = &other->gameObject();
        col.rigidbody = other->attachedRigidbody();
        col.relativeVelocity = side == 0 ? p.velB - p.velA : p.velA - p.velB;
        col.point = p.point;
        col.normal = side == 0 ? p.normalOnB : -p.normalOnB;
      }
      Handle<Collider> selfH(self), otherH(other);
      Rigidbody* rb = self->attachedRigidbody();
      Handle<GameObject> targets[2] = {Handle<GameObject>(&self->gameObject()),
                                       rb && &rb->gameObject() != &self->gameObject()
                                           ? Handle<GameObject>(&rb->gameObject())
                                           : Handle<GameObject>()};
      for (const Handle<GameObject>& target : targets) {
        GameObject* go = target.Get();
        if (!go) continue;
        std::vector<Handle<Behaviour>> list;
        for (const auto& c : go->components())
          if (auto* b = dynamic_cast<Behaviour*>(c.get())) list.emplace_back(b);
        for (const Handle<Behaviour>& h : list) {
          Behaviour* b = h.Get();
          Collider* s = selfH.Get();
          Collider* o = otherH.Get();
          // Stop as soon as a callback has switched either collider off or deactivated the object.
          if (!s || !o || !PhysicsAccess::Get(*s) || !PhysicsAccess::Get(*o) || !go->activeInHierarchy()) break;
          if (!b) continue;
          if (p.trigger) b->OnTriggerEnter(*o);
          else b->OnCollisionEnter(col);
        }
      }
    }
  }
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(Scene&, float dt) { impl_->Step(dt); }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(Vec3 g) {
  impl_->gravity = g;
  impl_->world.setGravity(ToBt(g));
  for (auto& b : impl_->bodies)
    if (b->gravity && !b->kinematic) {
      b->body->setGravity(ToBt(g));
      b->body->activate(true);
    }
}

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int PhysicsWorld::touchingPairCount() const { return static_cast<int>(impl_->touching.size()); }

}  // namespace engine
