// Which pairs meet, the pairs that began to touch in a step (Bullet's contacts and the sweeps of
// fast bodies), and the callbacks for them.
#include <algorithm>
#include <new>

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <LinearMath/btTransformUtil.h>

#include "engine/core/Layers.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

// Whether a body's object lies below `top` in the hierarchy.
bool IsBelow(const BodyState* body, const Transform* top) {
  for (const Transform* t = body->transform->parent(); t; t = t->parent())
    if (t == top) return true;
  return false;
}

// A trigger never reports the bodies of its own hierarchy: those below its body (a runner's trigger
// around its own bones, the shields it carries), or below its object when it has no body (a turret
// man's trigger over his ragdoll). They would overlap it every step, to no purpose.
bool OwnTriggerOverOwnBody(const PairSide& trigger, const PairSide& other) {
  if (!trigger.trigger || !trigger.collider || !other.body) return false;
  const Transform* top = trigger.body ? trigger.body->transform : trigger.collider->transform;
  return IsBelow(other.body, top);
}

// The narrow phase of a pair that nothing reacts to. It makes the contact manifold at the moment
// the pair's own algorithm would (its first pass) and keeps it empty, so the dispatcher's manifolds
// and with them the solver's order, and every result, stay as they would be with the pair tested.
// Should the pair come to matter (a shield thrown out of the runner's hierarchy), the pair's own
// algorithm takes over on the same manifold.
class QuietAlgorithm : public btCollisionAlgorithm {
 public:
  QuietAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithmCreateFunc* real)
      : btCollisionAlgorithm(ci), real_(real), manifold_(ci.m_manifold) {}
  ~QuietAlgorithm() override {
    if (delegate_) {
      delegate_->~btCollisionAlgorithm();
      m_dispatcher->freeCollisionAlgorithm(delegate_);
    }
    if (ownManifold_) m_dispatcher->releaseManifold(manifold_);
  }
  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    if (!delegate_ && NothingReacts(SideOf(w0->getCollisionObject()), SideOf(w1->getCollisionObject()))) {
      if (!manifold_) {
        manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
        ownManifold_ = true;
      }
      return;
    }
    if (!delegate_) {
      btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
      ci.m_manifold = manifold_;
      delegate_ = real_->CreateCollisionAlgorithm(ci, w0, w1);
    }
    delegate_->processCollision(w0, w1, info, result);
  }
  btScalar calculateTimeOfImpact(btCollisionObject* o0, btCollisionObject* o1, const btDispatcherInfo& info,
                                 btManifoldResult* result) override {
    return delegate_ ? delegate_->calculateTimeOfImpact(o0, o1, info, result) : btScalar(1);
  }
  void getAllContactManifolds(btManifoldArray& out) override {
    if (delegate_) delegate_->getAllContactManifolds(out);
    if (manifold_ && ownManifold_ && out.findLinearSearch(manifold_) == out.size()) out.push_back(manifold_);
  }

 private:
  btCollisionAlgorithmCreateFunc* real_;
  btCollisionAlgorithm* delegate_ = nullptr;
  btPersistentManifold* manifold_;
  bool ownManifold_ = false;
};

// Bullet's algorithms share one pool; a smaller one fits any slot.
static_assert(sizeof(QuietAlgorithm) <= sizeof(btConvexConvexAlgorithm));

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
    return (self.trigger || other.trigger) && SidesMeet(self, other) && !NothingReacts(self, other);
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

// ---------------------------------------------------------------- filtering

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

bool NothingReacts(const PairSide& a, const PairSide& b) {
  return OwnTriggerOverOwnBody(a, b) || OwnTriggerOverOwnBody(b, a);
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

btCollisionAlgorithm* QuietCreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                              const btCollisionObjectWrapper* w0,
                                                              const btCollisionObjectWrapper* w1) {
  // A compound side makes an algorithm, and a manifold, for each child as it comes near: its children
  // come here one by one.
  if (!w0->getCollisionShape()->isCompound() && !w1->getCollisionShape()->isCompound() &&
      NothingReacts(SideOf(w0->getCollisionObject()), SideOf(w1->getCollisionObject())))
    return new (ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(QuietAlgorithm))) QuietAlgorithm(ci, real);
  return real->CreateCollisionAlgorithm(ci, w0, w1);
}

btCollisionAlgorithmCreateFunc* PairConfiguration::getCollisionAlgorithmCreateFunc(int type0, int type1) {
  QuietCreateFunc& f = quiet_[type0][type1];
  if (!f.real) f.real = btDefaultCollisionConfiguration::getCollisionAlgorithmCreateFunc(type0, type1);
  return &f;
}

// ---------------------------------------------------------------- the pair table

size_t PairTable::Slot(uint64_t key) const {
  uint64_t h = key * 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  return static_cast<size_t>(h) & (slots_.size() - 1);
}

PairState* PairTable::Find(uint64_t key) {
  if (slots_.empty()) return nullptr;
  for (size_t i = Slot(key);; i = (i + 1) & (slots_.size() - 1)) {
    if (slots_[i].key == key) return &slots_[i];
    if (slots_[i].key == 0) return nullptr;
  }
}

PairState& PairTable::Get(uint64_t key) {
  if (2 * (size_ + 1) > slots_.size()) Grow();
  for (size_t i = Slot(key);; i = (i + 1) & (slots_.size() - 1)) {
    if (slots_[i].key == key) return slots_[i];
    if (slots_[i].key == 0) {
      slots_[i] = PairState{};
      slots_[i].key = key;
      ++size_;
      return slots_[i];
    }
  }
}

void PairTable::Grow() {
  std::vector<PairState> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 64 : 2 * old.size(), PairState{});
  size_ = 0;
  for (const PairState& p : old)
    if (p.key) Get(p.key) = p;
}

void PairTable::Erase(uint64_t key) {
  if (slots_.empty()) return;
  const size_t mask = slots_.size() - 1;
  size_t i = Slot(key);
  while (slots_[i].key != key) {
    if (slots_[i].key == 0) return;
    i = (i + 1) & mask;
  }
  // Shift back the pairs after it that would no longer be found past the hole.
  for (size_t j = (i + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
    const size_t home = Slot(slots_[j].key);
    const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (between) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = PairState{};
  --size_;
}

// ---------------------------------------------------------------- the dispatcher

ContactDispatcher::ContactDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(&ContactDispatcher::NearCallback);
}

btPersistentManifold* ContactDispatcher::getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) {
  btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);  // appended to the list
  markedAt.push_back(round);
  reported.emplace_back();
  return m;
}

void ContactDispatcher::releaseManifold(btPersistentManifold* m) {
  const size_t i = static_cast<size_t>(m->m_index1a);
  const Reported& r = reported[i];
  dropped.insert(dropped.end(), r.keys, r.keys + r.count);
  releasing_ = true;
  btCollisionDispatcher::releaseManifold(m);  // the last manifold takes its place
  releasing_ = false;
  markedAt[i] = markedAt.back();
  reported[i] = reported.back();
  markedAt.pop_back();
  reported.pop_back();
}

void ContactDispatcher::clearManifold(btPersistentManifold* m) {
  btCollisionDispatcher::clearManifold(m);
  if (!releasing_) Mark(m);
}

void ContactDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
  // Bullet processes a pair only with one side awake; marking every such pair marks at least what
  // it processed (a pair of jointed bodies is skipped, and its unchanged manifolds read as before).
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!pair.m_algorithm || (!o0->isActive() && !o1->isActive())) return;
  auto& self = static_cast<ContactDispatcher&>(d);
  self.scratch_.resize(0);
  pair.m_algorithm->getAllContactManifolds(self.scratch_);
  for (int i = 0; i < self.scratch_.size(); ++i) self.Mark(self.scratch_[i]);
}

// ---------------------------------------------------------------- pairs that began

void PhysicsWorld::Impl::Queue(PairState& p) {
  if (p.queuedAt == dispatcher.round) return;
  p.queuedAt = dispatcher.round;
  queued.push_back(p.key);
}

bool PhysicsWorld::Impl::Offer(ColliderState* a, ColliderState* b, bool begins, bool sweep, Vec3 point,
                               Vec3 normalOnB) {
  const uint64_t key = PairKey(a->id, b->id);
  PairState& p = pairs.Get(key);
  if (sweep && p.sweptAt != dispatcher.round) {
    p.sweptAt = dispatcher.round;
    swept.push_back(key);
  }
  // A pair in touch stays so while anything reports it; a new one begins at its first point that begins.
  if (p.touching || !begins) return p.touching;
  p.touching = true;
  ++touchingCount;
  BegunPair& e = begun.emplace_back();
  e.a = Handle<Collider>(a->collider);
  e.b = Handle<Collider>(b->collider);
  e.trigger = a->desc.isTrigger || b->desc.isTrigger;
  e.point = point;
  e.normalOnB = normalOnB;
  e.velA = SideVelocity(a);
  e.velB = SideVelocity(b);
  return true;
}

void PhysicsWorld::Impl::SweepForTriggers(const btConvexShape& shape, const btTransform& from,
                                          const btTransform& to, btCollisionWorld::ConvexResultCallback& cb) {
  // The swept shape stays within `reach` of its centre's path: it lies within its angular motion disc
  // of the centre, and turns by at most a full turn, which Bullet's bounds of a turning shape grow by
  // that disc for each radian. A trigger whose box lies off that path by more cannot be met.
  const btScalar disc = shape.getAngularMotionDisc();
  const btScalar reach = disc * btScalar(1 + 2 * SIMD_PI) * btScalar(1.01) + btScalar(0.01);
  btVector3 pathMin = from.getOrigin(), pathMax = from.getOrigin();
  pathMin.setMin(to.getOrigin());
  pathMax.setMax(to.getOrigin());
  pathMin -= btVector3(reach, reach, reach);
  pathMax += btVector3(reach, reach, reach);
  // What btCollisionWorld::convexSweepTest computes for its walk, made once a trigger is near: the
  // bounds of the turning shape and the ray of its centre.
  bool ready = false;
  btVector3 castMin, castMax, inverse;
  unsigned int signs[3];
  btScalar lambdaMax = 0;
  for (ColliderState* t : triggersInWorld) {
    btCollisionObject* obj = t->object.get();
    const btDbvtVolume& box = static_cast<const btDbvtProxy*>(obj->getBroadphaseHandle())->leaf->volume;
    const btVector3 &lo = box.Mins(), &hi = box.Maxs();
    if (hi.x() < pathMin.x() || hi.y() < pathMin.y() || hi.z() < pathMin.z() || lo.x() > pathMax.x() ||
        lo.y() > pathMax.y() || lo.z() > pathMax.z())
      continue;
    if (!ready) {
      ready = true;
      btVector3 linVel, angVel;
      btTransformUtil::calculateVelocity(from, to, 1.0f, linVel, angVel);
      btTransform turn;
      turn.setIdentity();
      turn.setRotation(from.getRotation());
      shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angVel, 1.0f, castMin, castMax);
      const btVector3 ray = to.getOrigin() - from.getOrigin();
      const btVector3 dir = ray.fuzzyZero() ? btVector3(0, 0, 0) : ray.normalized();
      for (int i = 0; i < 3; ++i) {
        inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        signs[i] = inverse[i] < 0;
      }
      lambdaMax = dir.dot(ray);
    }
    // The walk reaches a leaf when the ray meets its box grown by the shape's bounds, and every node
    // above a leaf holds the leaf's box: the same test on each trigger's leaf finds the same ones.
    const btVector3 bounds[2] = {lo - castMax, hi - castMin};
    btScalar tmin = 1;
    if (!btRayAabb2(from.getOrigin(), inverse, signs, bounds, tmin, 0, lambdaMax)) continue;
    if (!cb.needsCollision(obj->getBroadphaseHandle())) continue;
    btCollisionWorld::objectQuerySingle(&shape, from, to, obj, obj->getCollisionShape(), obj->getWorldTransform(), cb,
                                        0);
  }
}

void PhysicsWorld::Impl::SweepFastBodies() {
  // Small fast bodies: Bullet's own sweep stops them at solids but passes triggers; sweep for those here.
  // A body that the step did not move has nothing to sweep.
  for (BodyState* moved : solver.moved) {
    BodyState& bs = *moved;
    if (!bs.ccd || bs.kinematic || !bs.inWorld) continue;
    const btTransform& post = bs.body->getWorldTransform();
    btScalar threshold = bs.body->getCcdMotionThreshold();
    if ((post.getOrigin() - bs.prePose.getOrigin()).length2() < threshold * threshold) continue;
    bs.ForEachCollider([&](ColliderState& cs) {
      if (!cs.shape || !cs.shape->isConvex()) return;
      sweepHits.clear();
      SweepCollector cb;
      cb.self = {&bs, &cs, cs.desc.isTrigger, cs.desc.isTrigger ? cs.layer : bs.layer, false};
      cb.out = &sweepHits;
      btTransform from = bs.prePose * cs.local, to = post * cs.local;
      const auto* shape = static_cast<const btConvexShape*>(cs.shape.get());
      // A solid meets only triggers here, and there are few: those are tested alone. Bullet's world
      // sweep reports what it meets in the order of its trees, which only its walk gives; when two or
      // more are met, that order is the order of their callbacks, so the walk is made then.
      const bool alone = sweepTriggersAlone && !cb.self.trigger;
      if (alone) SweepForTriggers(*shape, from, to, cb);
      if (!alone || sweepHits.size() > 1) {
        sweepHits.clear();
        world.convexSweepTest(shape, from, to, cb, 0);
      }
      const Vec3 mid = FromBt((from.getOrigin() + to.getOrigin()) * 0.5f);
      const Vec3 back = FromBt((from.getOrigin() - to.getOrigin()).normalized());
      for (ColliderState* other : sweepHits) Offer(&cs, other, true, true, mid, back);
    });
  }
}

void PhysicsWorld::Impl::CollectContacts() {
  const int manifolds = dispatcher.getNumManifolds();
  // The marks follow Bullet's list through every change it makes; should they ever part, read all.
  if (dispatcher.markedAt.size() != static_cast<size_t>(manifolds)) {
    dispatcher.markedAt.assign(static_cast<size_t>(manifolds), dispatcher.round);
    dispatcher.reported.resize(static_cast<size_t>(manifolds));
  }
  for (int i = 0; i < manifolds; ++i) {
    if (dispatcher.markedAt[static_cast<size_t>(i)] != dispatcher.round) continue;
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    ContactDispatcher::Reported& was = dispatcher.reported[static_cast<size_t>(i)];
    // Empty then and now (a pair that nothing reacts to, a trigger's bounds only near): nothing to read.
    if (was.count == 0 && m->getNumContacts() == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    ContactDispatcher::Reported now;
    if (was.body0 == o0) {
      now.body0 = o0;
      now.index0 = was.index0;
      now.index1 = was.index1;
      now.a = was.a;
      now.b = was.b;
    }
    bool begun[4] = {};
    ColliderState* sides[4][2] = {};
    const int n = std::min(m->getNumContacts(), 4);
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (now.body0 != o0 || pt.m_index0 != now.index0 || pt.m_index1 != now.index1) {
        now.body0 = o0;
        now.index0 = pt.m_index0;
        now.index1 = pt.m_index1;
        now.a = ResolveCollider(o0, pt.m_index0);
        now.b = ResolveCollider(o1, pt.m_index1);
      }
      ColliderState* a = now.a;
      ColliderState* b = now.b;
      if (!a || !b || a == b) continue;
      // A trigger begins when it truly overlaps; a solid pair as soon as Bullet reports a point, since
      // the solver acts on it in that very step (the speed before it is the impact speed).
      const bool begins = a->desc.isTrigger || b->desc.isTrigger ? pt.getDistance() <= 0 : true;
      // Of a pair's points only its first and its first that begins can decide anything.
      int seen = 0;
      while (seen < now.count && !(sides[seen][0] == a && sides[seen][1] == b)) ++seen;
      if (seen < now.count && (begun[seen] || !begins)) continue;
      if (seen == now.count) {
        sides[seen][0] = a;
        sides[seen][1] = b;
        const uint64_t key = PairKey(a->id, b->id);
        now.keys[now.count++] = key;
        // Reported and touching when last read: touching still, and nothing here can begin it.
        for (int w = 0; w < was.count; ++w)
          if (was.keys[w] == key && (was.touching >> w & 1)) now.touching |= static_cast<uint8_t>(1u << seen);
      }
      begun[seen] = begun[seen] || begins;
      if (now.touching >> seen & 1) continue;
      if (Offer(a, b, begins, false, FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                FromBt(pt.m_normalWorldOnB)))
        now.touching |= static_cast<uint8_t>(1u << seen);
    }
    // The manifold's support moves from the pairs it reported to those it reports now.
    const auto in = [](const ContactDispatcher::Reported& r, uint64_t key) {
      return std::find(r.keys, r.keys + r.count, key) != r.keys + r.count;
    };
    for (int k = 0; k < now.count; ++k)
      if (!in(was, now.keys[k])) ++pairs.Get(now.keys[k]).support;
    for (int k = 0; k < was.count; ++k)
      if (!in(now, was.keys[k]))
        if (PairState* p = pairs.Find(was.keys[k])) {
          --p->support;
          Queue(*p);
        }
    was = now;
  }
}

void PhysicsWorld::Impl::CollectBegunPairs() {
  begun.clear();
  queued.clear();
  // Pairs that lost a manifold since the last round, and those that only a sweep reported then.
  for (uint64_t key : dispatcher.dropped)
    if (PairState* p = pairs.Find(key)) {
      --p->support;
      Queue(*p);
    }
  dispatcher.dropped.clear();
  lastSwept.swap(swept);
  swept.clear();
  for (uint64_t key : lastSwept)
    if (PairState* p = pairs.Find(key)) Queue(*p);
  SweepFastBodies();
  CollectContacts();
  // What nothing reports any more stops touching; what is neither touching nor reported goes.
  for (uint64_t key : queued) {
    PairState* p = pairs.Find(key);
    if (!p || p->support > 0 || p->sweptAt == dispatcher.round) continue;
    if (p->touching) --touchingCount;
    pairs.Erase(key);
  }
  ++dispatcher.round;
}

// ---------------------------------------------------------------- callbacks

const std::vector<Handle<Behaviour>>& HandlerCache::For(GameObject& go) {
  const auto& components = go.components();
  bool same = object.Get() == &go && ids.size() == components.size();
  for (size_t i = 0; same && i < components.size(); ++i)
    same = ids[i].first == components[i]->SlotIndex() && ids[i].second == components[i]->Generation();
  if (same) return behaviours;
  object = Handle<GameObject>(&go);
  ids.clear();
  behaviours.clear();
  for (const auto& c : components) {
    ids.emplace_back(c->SlotIndex(), c->Generation());
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.emplace_back(b);
  }
  return behaviours;
}

void PhysicsWorld::Impl::Dispatch() {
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
      const Handle<Collider> selfH(self), otherH(other);
      Rigidbody* rb = self->attachedRigidbody();
      const bool onChild = rb && &rb->gameObject() != &self->gameObject();
      const Handle<GameObject> targets[2] = {Handle<GameObject>(&self->gameObject()),
                                             onChild ? Handle<GameObject>(&rb->gameObject()) : Handle<GameObject>()};
      for (int t = 0; t < 2; ++t) {
        GameObject* go = targets[t].Get();
        if (!go) continue;
        Collider* s = selfH.Get();
        if (!s || !PhysicsAccess::Get(*s)) break;
        // The behaviours as they are now; the collider's state may go away while they run.
        ColliderState& cs = *PhysicsAccess::Get(*s);
        handlers = (t == 0 ? cs.ownHandlers : cs.bodyHandlers).For(*go);
        for (const Handle<Behaviour>& h : handlers) {
          Behaviour* b = h.Get();
          s = selfH.Get();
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

}  // namespace engine
