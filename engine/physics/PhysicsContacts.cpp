// Which pairs meet, the pairs that began to touch in a step (Bullet's contacts and the sweeps of
// fast bodies), and the callbacks for them.
#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

// Whether body `below`'s object lies under body `above`'s object in the hierarchy.
bool IsBelow(const BodyState* below, const BodyState* above) {
  const Transform* top = &above->rb->transform();
  for (const Transform* t = below->rb->transform().parent(); t; t = t->parent())
    if (t == top) return true;
  return false;
}

// A body's trigger never reports the bodies of its own hierarchy (a runner's trigger around its
// own bones, the shields it carries): they would overlap it every step, to no purpose.
bool OwnTriggerOverOwnBody(const PairSide& trigger, const PairSide& other) {
  return trigger.trigger && trigger.body && other.body && IsBelow(other.body, trigger.body);
}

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

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  // A pair that nothing reacts to still stays in the pair cache and keeps its contact manifold, made
  // by its first pass as Bullet would make it: the order of pairs and manifolds, and so the solver's
  // order and every result, stay as they would be with the pair tested. Only the narrow phase is
  // left out, and the manifold is kept empty. A compound side makes its manifolds piece by piece as
  // its children overlap, so such a pair goes on as usual.
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (o0->getCollisionShape()->isCompound() || o1->getCollisionShape()->isCompound() ||
      !NothingReacts(SideOf(o0), SideOf(o1))) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  thread_local btManifoldArray manifolds;  // kept for its capacity
  manifolds.resize(0);
  if (pair.m_algorithm) pair.m_algorithm->getAllContactManifolds(manifolds);
  if (manifolds.size() == 0) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (pair.m_algorithm) pair.m_algorithm->getAllContactManifolds(manifolds);
  }
  for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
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
