#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

// Bodies below these speeds for two seconds go to rest.
constexpr float kSleepLinear = 0.1f;
// In radians per second: about 5.7 degrees per second.
constexpr float kSleepAngular = 0.1f;
// Bullet takes mass 0 as immovable, so a dynamic body needs some mass above it.
constexpr float kMinMass = 1e-4f;

// One bit per layer: layer 3 gives 8. The mask keeps the shift within 0 to 31, so layer 33 shares
// its bit with layer 1.
int LayerGroup(int layer) { return static_cast<int>(1u << (layer & 31)); }

// Removes in constant time by moving the last record into slot i, so order is not kept and the
// moved record's index must be updated. Only the owning pointers swap; the records stay at their
// addresses, and raw pointers to the others remain valid.
template <class T>
void SwapRemove(std::vector<std::unique_ptr<T>>& v, size_t i) {
  if (i + 1 != v.size()) {
    v[i].swap(v.back());
    v[i]->index = i;
  }
  v.pop_back();
}

// The same on a list kept beside another.
template <class W>
void SwapRemove(std::vector<W>& v, size_t i) {
  v[i] = v.back();
  v.pop_back();
}

BodySettings SettingsOf(const BodyState& bs) {
  BodySettings s;
  s.mass = bs.mass;
  s.drag = bs.drag;
  s.angularDrag = bs.angularDrag;
  s.kinematic = bs.kinematic;
  s.gravity = bs.gravity;
  s.ccd = bs.ccd;
  return s;
}

}  // namespace

// Bullet damps by (1 - d)^dt each step; this d makes the step factor 1 / (1 + drag * dt).
float BulletDamping(float drag) {
  // Written as a negation so that NaN, like zero or negative drag, gives no damping.
  if (!(drag > 0)) return 0;
  const double dt = Time::fixedDeltaTime;
  // With drag 1 and dt 0.02 the step factor is 1 / 1.02 = 0.980; its 50th power is 0.372, so d is
  // about 0.628.
  double perStep = 1.0 / (1.0 + drag * dt);
  return static_cast<float>(1.0 - std::pow(perStep, 1.0 / dt));
}

bool BodySettings::Same(const Rigidbody& rb) const {
  return rb.isKinematic == kinematic && rb.useGravity == gravity && std::memcmp(&rb.mass.value(), &mass, sizeof(float)) == 0 &&
         rb.continuousDetection == ccd && rb.drag == drag && rb.angularDrag == angularDrag;
}

// False for a static collider and for one on a child object, whose pose relative to the body has
// to be worked out.
bool ColliderState::onBodyObject() const { return owner && &owner->rb->gameObject() == &collider->gameObject(); }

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
  // Overlap is pushed apart by a separate velocity, so the correction does not leave bodies with
  // extra speed.
  info.m_splitImpulse = 1;
  solver.setRandSeed(0);
  // The callback replaces Bullet's own group and mask test; objects are added below with their
  // layer's bit and a mask of -1.
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Static objects rest; the ones that move are woken for a step and get their AABB refreshed by hand.
  world.setForceUpdateAllAabbs(false);
  // Without this Bullet ignores the motion thresholds that ApplyBodySettings gives to bodies.
  world.getDispatchInfo().m_useContinuous = true;
}

// Constraints go first because they refer to the bodies they link.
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
  const Transform& t = *bs.transform;
  return Frame(t.position(), t.rotation());
}

btTransform PhysicsWorld::Impl::ColliderWorldFrame(const ColliderState& cs) const {
  const Transform& t = *cs.transform;
  return Frame(t.position(), t.rotation()) * cs.offset;
}

// Finds the nearest body on the collider's object or above it. A Rigidbody without a state record
// is passed over and the search goes on upwards; null means the collider is static.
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
  bs->transform = &rb.transform();
  bs->index = bodies.size();
  bodies.push_back(std::move(owned));
  const Transform& t = rb.transform();
  bs->lastPos = t.position();
  bs->lastRot = t.rotation();
  bodyWatch.push_back({&rb, bs, &t, Transform::Clock(), {}});
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &bs->empty);
  info.m_startWorldTransform = Frame(bs->lastPos, bs->lastRot);
  bs->body = std::make_unique<btRigidBody>(info);
  bs->body->setUserIndex(kBodyObject);
  bs->body->setUserPointer(bs);
  PhysicsAccess::Set(rb, bs);
  RebuildBody(*bs);
  bs->body->setLinearVelocity(ToBt(PhysicsAccess::PendingVelocity(rb)));
  bs->body->setAngularVelocity(ToBt(PhysicsAccess::PendingAngular(rb)));
  Stir(*bs);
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
  for (ColliderState* cs : bs->shapeless) cs->owner = nullptr;
  EraseValue(solver.moved, bs);
  EraseValue(stirred, bs);
  EraseValue(saved, bs);
  PhysicsAccess::Set(rb, nullptr);
  SwapRemove(bodyWatch, bs->index);
  SwapRemove(bodies, bs->index);
  structureDirty = true;
}

void PhysicsWorld::Impl::AddCollider(Collider& c) {
  if (PhysicsAccess::Get(c)) return;
  auto owned = std::make_unique<ColliderState>();
  ColliderState* cs = owned.get();
  cs->collider = &c;
  cs->transform = &c.transform();
  cs->id = nextColliderId++;
  cs->index = colliders.size();
  colliders.push_back(std::move(owned));
  const bool mesh = dynamic_cast<MeshCollider*>(&c) != nullptr;
  meshColliders += mesh;
  colliderWatch.push_back({&c, cs, cs->transform, 0, mesh, {}});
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
  meshColliders -= colliderWatch[cs->index].mesh;
  SwapRemove(colliderWatch, cs->index);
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
  bs.boundsSetIn = 0;  // a new proxy, whose bounds Bullet took without its contact margin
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
  cs.boundsSetIn = 0;
  if (cs.desc.isTrigger) {
    triggersInWorld.push_back(&cs);
    cs.listedTrigger = true;
  }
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
  if (cs.listedTrigger) {
    EraseValue(triggersInWorld, &cs);
    cs.listedTrigger = false;
  }
  cs.inWorld = false;
}

void PhysicsWorld::Impl::Detach(ColliderState& cs) {
  if (BodyState* o = cs.owner) {
    bool wasSolid = std::find(o->solids.begin(), o->solids.end(), &cs) != o->solids.end();
    EraseValue(o->solids, &cs);
    EraseValue(o->triggers, &cs);
    EraseValue(o->shapeless, &cs);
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
  ColliderWatch& w = colliderWatch[cs.index];
  w.syncedAt = Transform::Clock();
  w.desc = cs.desc;
  RecordChain(cs);
  BuildShape(cs);
  cs.offset = btTransform(btQuaternion::getIdentity(), ToBt(Scale(cs.desc.center, cs.scale)));
  if (!cs.shape) {
    if (cs.owner) cs.owner->shapeless.push_back(&cs);
    return;
  }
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
  // Only a lone solid centred on the body's own object can serve directly as its shape; any offset
  // or child pose needs a compound to hold it.
  if (bs.solids.size() == 1 && bs.solids[0]->onBodyObject() && bs.solids[0]->offset.getOrigin().isZero()) {
    shape = bs.solids[0]->shape.get();
    bs.direct = true;
  } else if (!bs.solids.empty()) {
    bs.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(bs.solids.size()));
    // Children go in the order of solids, because PushState uses a collider's place in that list
    // as its child index.
    for (ColliderState* s : bs.solids) bs.compound->addChildShape(s->local, s->shape.get());
    shape = bs.compound.get();
  }
  bs.body->setCollisionShape(shape);
  // Needs the new shape for the inertia, and must precede AddToWorld, which reads the layer and
  // kinematic flag set here.
  ApplyBodySettings(bs);
  AddToWorld(bs);
  bs.rebuild = false;
}

void PhysicsWorld::Impl::ApplyBodySettings(BodyState& bs) {
  const Rigidbody& rb = *bs.rb;
  btRigidBody& b = *bs.body;
  Stir(bs);  // a body turned dynamic has no pose before a step yet
  bs.kinematic = rb.isKinematic;
  bs.gravity = rb.useGravity;
  bs.mass = rb.mass;
  bs.drag = rb.drag;
  bs.angularDrag = rb.angularDrag;
  bs.ccd = rb.continuousDetection;
  bs.layer = rb.gameObject().layer();
  bodyWatch[bs.index].settings = SettingsOf(bs);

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

// ---- the step

void PhysicsWorld::Impl::Step(float dt) {
  PushState();
  SavePoses();
  world.stepSimulation(dt, 0, dt);
  SortMoved();
  for (btCollisionObject* o : wokenStatics) o->forceActivationState(ISLAND_SLEEPING);
  wokenStatics.clear();
  WritePoses();
  CollectBegunPairs();
  Dispatch();
}

btScalar StepSolver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                const btContactSolverInfo& info, btIDebugDraw* debugDrawer, btDispatcher* dispatcher) {
  for (int i = 0; i < numBodies; ++i)
    if (bodies[i]->getUserIndex() == kBodyObject) moved.push_back(static_cast<BodyState*>(bodies[i]->getUserPointer()));
  return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                        numConstraints, info, debugDrawer, dispatcher);
}

void StepWorld::SetBounds(btCollisionObject* o, uint64_t& setIn) {
  updateSingleAabb(o);
  setIn = pass;
}

void StepWorld::updateAabbs() {
  auto& bp = *static_cast<btDbvtBroadphase*>(getBroadphase());
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
    // Bullet grows a dynamic body's bounds by its predicted pose, which the step has just moved.
    const uint64_t* setIn = nullptr;
    if (keepPushed && o->isStaticOrKinematicObject()) {
      if (o->getUserIndex() == kBodyObject) setIn = &static_cast<BodyState*>(o->getUserPointer())->boundsSetIn;
      else if (o->getUserIndex() == kColliderObject) setIn = &static_cast<ColliderState*>(o->getUserPointer())->boundsSetIn;
    }
    auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
    if (!setIn || *setIn != pass || proxy->stage != bp.m_stageCurrent) {
      updateSingleAabb(o);
      continue;
    }
    // What btDbvtBroadphase::setAabb does with bounds that its leaf holds already.
    ++kept;
    ++bp.m_updates_call;
    btDbvtProxy*& head = bp.m_stageRoots[bp.m_stageCurrent];
    if (proxy->links[0]) proxy->links[0]->links[1] = proxy->links[1];
    else head = proxy->links[1];
    if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
    proxy->links[0] = nullptr;
    proxy->links[1] = head;
    if (head) head->links[0] = proxy;
    head = proxy;
  }
  ++pass;  // the broadphase's pass follows: bounds set from now on belong to the next stage
}

void PhysicsWorld::Impl::Stir(BodyState& bs) {
  if (bs.stirred) return;
  bs.stirred = true;
  stirred.push_back(&bs);
}

void PhysicsWorld::Impl::SavePoses() {
  ++steps;
  saved.clear();
  auto save = [&](BodyState* b) {
    b->stirred = false;
    if (b->savedIn == steps) return;
    b->savedIn = steps;
    saved.push_back(b);
    if (b->kinematic) return;
    b->prePose = b->body->getWorldTransform();
    b->preVel = b->body->getLinearVelocity();
  };
  for (BodyState* b : solver.moved) save(b);
  for (BodyState* b : stirred) save(b);
  stirred.clear();
  solver.moved.clear();
}

void PhysicsWorld::Impl::SortMoved() {
  std::vector<BodyState*>& moved = solver.moved;
  // The lists' order, as a walk over every body would meet them: a bit per body, read in order.
  movedBits.assign((bodies.size() + 63) / 64, 0);
  for (BodyState* b : moved) {
    b->movedIn = steps;
    movedBits[b->index / 64] |= uint64_t{1} << (b->index % 64);
  }
  moved.clear();
  for (size_t w = 0; w < movedBits.size(); ++w)
    for (uint64_t bits = movedBits[w]; bits; bits &= bits - 1)
      moved.push_back(bodies[64 * w + static_cast<size_t>(__builtin_ctzll(bits))].get());
  // A body saved but not moved is at rest now (or kinematic): its pose stays, and its velocity is
  // what the step left (zero once asleep), until something sets them.
  for (BodyState* b : saved)
    if (b->movedIn != steps && !b->kinematic) {
      b->prePose = b->body->getWorldTransform();
      b->preVel = b->body->getLinearVelocity();
    }
}

void PhysicsWorld::Impl::WritePoses() {
  // Parents before children: a parent written after its child would carry the child's transform away
  // from the child's body, and the next step would teleport the child there. Only the bodies that
  // the step moved can have a new pose.
  writeBack.clear();
  int deepest = 0;
  for (BodyState* b : solver.moved) {
    BodyState& bs = *b;
    if (bs.kinematic || !bs.inWorld || !bs.body->isActive()) continue;
    int depth = 0;
    for (const Transform* p = bs.transform->parent(); p; p = p->parent()) ++depth;
    deepest = std::max(deepest, depth);
    writeBack.push_back({depth, &bs});
  }
  if (deepest > 0)
    std::stable_sort(writeBack.begin(), writeBack.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [depth, body] : writeBack) {
    BodyState& bs = *body;
    const btTransform& tr = bs.body->getWorldTransform();
    Transform& t = *bs.transform;
    t.SetPositionAndRotation(FromBt(tr.getOrigin()), FromBt(tr.getRotation()));
    bs.lastPos = t.position();
    bs.lastRot = t.rotation();
    // The write moved only this body (and what hangs below it, written after it), and no game code
    // has run since the push: the body and its solids, which ride in its shape, are in step again.
    // Its triggers are separate objects and still have to follow.
    const uint64_t now = Transform::Clock();
    bodyWatch[bs.index].syncedAt = now;
    for (ColliderState* s : bs.solids) colliderWatch[s->index].syncedAt = now;
  }
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// Damping and the joint stiffness cap are worked out from Time::fixedDeltaTime, so they fit only
// when dt equals it.
void PhysicsWorld::FixedStep(Scene&, float dt) { impl_->Step(dt); }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(Vec3 g) {
  impl_->gravity = g;
  impl_->world.setGravity(ToBt(g));
  // Bullet hands new world gravity only to active bodies; sleeping ones get it here and are woken,
  // or they would stay at rest. Kinematic bodies pick it up in ApplyBodySettings when they turn
  // dynamic.
  for (auto& b : impl_->bodies)
    if (b->gravity && !b->kinematic) {
      b->body->setGravity(ToBt(g));
      b->body->activate(true);
    }
}

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int PhysicsWorld::touchingPairCount() const { return impl_->touchingCount; }

}  // namespace engine
