// Which pairs meet, the pairs that began to touch in a step (Bullet's contacts and the sweeps of
// fast bodies), and the callbacks for them.
#include <algorithm>
#include <new>

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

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
  for (const Transform* t = body->rb->transform().parent(); t; t = t->parent())
    if (t == top) return true;
  return false;
}

// A trigger never reports the bodies of its own hierarchy: those below its body (a runner's trigger
// around its own bones, the shields it carries), or below its object when it has no body (a turret
// man's trigger over his ragdoll). They would overlap it every step, to no purpose.
bool OwnTriggerOverOwnBody(const PairSide& trigger, const PairSide& other) {
  if (!trigger.trigger || !trigger.collider || !other.body) return false;
  const Transform* top = trigger.body ? &trigger.body->rb->transform() : &trigger.collider->collider->transform();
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

// ---------------------------------------------------------------- pairs that began

void PhysicsWorld::Impl::AddCandidate(ColliderState* a, ColliderState* b, bool penetrating, Vec3 point,
                                      Vec3 normalOnB) {
  candidates.push_back({PairKey(a->id, b->id), static_cast<uint32_t>(candidates.size()), penetrating, a, b,
                        point, normalOnB});
}

void PhysicsWorld::Impl::SweepFastBodies() {
  // Small fast bodies: Bullet's own sweep stops them at solids but passes triggers; sweep for those here.
  for (auto& owned : bodies) {
    BodyState& bs = *owned;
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
      world.convexSweepTest(static_cast<btConvexShape*>(cs.shape.get()), from, to, cb, 0);
      const Vec3 mid = FromBt((from.getOrigin() + to.getOrigin()) * 0.5f);
      const Vec3 back = FromBt((from.getOrigin() - to.getOrigin()).normalized());
      for (ColliderState* other : sweepHits) AddCandidate(&cs, other, true, mid, back);
    });
  }
}

void PhysicsWorld::Impl::CollectContacts() {
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const size_t first = candidates.size();
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      ColliderState* a = ResolveCollider(o0, pt.m_index0);
      ColliderState* b = ResolveCollider(o1, pt.m_index1);
      if (!a || !b || a == b) continue;
      // A trigger begins when it truly overlaps; a solid pair as soon as Bullet reports a point, since
      // the solver acts on it in that very step (the speed before it is the impact speed).
      const bool begins = a->desc.isTrigger || b->desc.isTrigger ? pt.getDistance() <= 0 : true;
      // Of a pair's points only its first and its first that begins can decide anything.
      bool decided = false;
      for (size_t c = first; c < candidates.size() && !decided; ++c)
        decided = candidates[c].a == a && candidates[c].b == b && (candidates[c].begins || !begins);
      if (decided) continue;
      AddCandidate(a, b, begins, FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                   FromBt(pt.m_normalWorldOnB));
    }
  }
}

void PhysicsWorld::Impl::CollectBegunPairs() {
  candidates.clear();
  begun.clear();
  nextTouching.clear();
  SweepFastBodies();
  CollectContacts();
  // A pair in touch before stays in touch while anything reports it; a new pair begins at its
  // first point that begins. Pairs are grouped by key, and begun pairs keep the order of that point.
  std::sort(candidates.begin(), candidates.end(),
            [](const PairCandidate& x, const PairCandidate& y) { return x.key != y.key ? x.key < y.key : x.seq < y.seq; });
  for (size_t i = 0; i < candidates.size();) {
    const uint64_t key = candidates[i].key;
    size_t end = i;
    while (end < candidates.size() && candidates[end].key == key) ++end;
    if (std::binary_search(touching.begin(), touching.end(), key)) {
      nextTouching.push_back(key);
    } else {
      const auto first = std::find_if(candidates.begin() + static_cast<std::ptrdiff_t>(i),
                                      candidates.begin() + static_cast<std::ptrdiff_t>(end),
                                      [](const PairCandidate& c) { return c.begins; });
      if (first != candidates.begin() + static_cast<std::ptrdiff_t>(end)) {
        nextTouching.push_back(key);
        BegunPair p;
        p.seq = first->seq;
        p.a = Handle<Collider>(first->a->collider);
        p.b = Handle<Collider>(first->b->collider);
        p.trigger = first->a->desc.isTrigger || first->b->desc.isTrigger;
        p.point = first->point;
        p.normalOnB = first->normalOnB;
        p.velA = SideVelocity(first->a);
        p.velB = SideVelocity(first->b);
        begun.push_back(p);
      }
    }
    i = end;
  }
  std::sort(begun.begin(), begun.end(), [](const BegunPair& x, const BegunPair& y) { return x.seq < y.seq; });
  touching.swap(nextTouching);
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
