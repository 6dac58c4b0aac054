// Bringing the components' state into Bullet before a step or a query: switched components,
// fields, shapes, layers, poses and joint gains.
#include <algorithm>
#include <cstring>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

// How far ahead the walks over colliders and bodies fetch the components they will read: their
// fields are scattered in memory, and a walk that finds little changed is bound by waiting for them.
constexpr size_t kAhead = 8;

// Fetches what a walk will read of an entry: the component's fields when a setting was assigned,
// else only the transform's stamp (which may sit a line past the transform's start).
void Prefetch(bool fields, const void* component, const Transform* t) {
  if (fields) __builtin_prefetch(component);
  __builtin_prefetch(t);
  __builtin_prefetch(reinterpret_cast<const char*>(t) + 64);
}

// Where a collider's chain stops: below its owner's transform, or past the root when static.
const Transform* ChainEnd(const ColliderState& cs) { return cs.owner ? cs.owner->transform : nullptr; }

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

void RecordChain(ColliderState& cs) {
  cs.chain.clear();
  const Transform* end = ChainEnd(cs);
  for (const Transform* t = cs.transform; t != end; t = t->parent())
    cs.chain.push_back({t, t->localPosition(), t->localRotation()});
}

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
  const uint64_t now = Transform::Clock(), settings = SettingClock();
  // Nothing moved anywhere while the transforms' clock stands where it stood, and no plain field
  // changed while the settings' clock does; mesh lists can change in place and are always compared.
  const bool moved = now != pushedClock, fields = settings != pushedSettings;
  if (moved || fields || meshColliders > 0) PushColliders(moved, fields, now);
  SyncStructure();
  if (moved || fields) PushBodies(moved, fields, now);
  pushedClock = now;
  pushedSettings = settings;
  // Joints: strength and damping in place; anything else rebuilds. They are few.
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

void PhysicsWorld::Impl::PushColliders(bool moved, bool fields, uint64_t now) {
  auto markDirty = [&](ColliderState& cs) {
    if (!cs.dirty) dirtyColliders.push_back(&cs);
    cs.dirty = true;
    structureDirty = true;
  };
  // In the order of the list, so that Bullet sees its calls in the same order whatever was skipped.
  const size_t n = colliderWatch.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) Prefetch(fields, colliderWatch[i + kAhead].collider, colliderWatch[i + kAhead].transform);
    ColliderWatch& w = colliderWatch[i];
    // Pose, hierarchy, scale and layer can have changed only when the stamps say so.
    if (!moved || !w.transform->ChangedSince(w.syncedAt)) {
      // A collider waiting to be rebuilt is compared again once it is.
      if ((fields || w.mesh) && w.collider->Shape() != w.desc && !w.state->dirty) markDirty(*w.state);
      continue;
    }
    ColliderState& cs = *w.state;
    if (cs.dirty) continue;
    w.syncedAt = now;
    Collider& c = *cs.collider;
    const Transform& t = *w.transform;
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
        if (cs.inWorld) world.SetBounds(cs.object.get(), cs.boundsSetIn);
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
      if (cs.owner->inWorld) world.SetBounds(cs.owner->body.get(), cs.owner->boundsSetIn);
    }
  }
}

void PhysicsWorld::Impl::PushBodies(bool moved, bool fields, uint64_t now) {
  const size_t n = bodyWatch.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) Prefetch(fields, bodyWatch[i + kAhead].rb, bodyWatch[i + kAhead].transform);
    BodyWatch& w = bodyWatch[i];
    const bool placed = moved && w.transform->ChangedSince(w.syncedAt);
    // The layer is stamped with the pose, the other fields with the settings' clock.
    if (placed || (fields && !w.settings.Same(*w.rb))) RefreshBody(*w.state);
    if (!placed) continue;
    w.syncedAt = now;
    BodyState& bs = *w.state;
    const Transform& t = *w.transform;
    Vec3 p = t.position();
    Quat q = t.rotation();
    if (p == bs.lastPos && q == bs.lastRot) continue;
    bs.lastPos = p;
    bs.lastRot = q;
    if (bs.kinematic) {
      // Only the world transform: Bullet turns the move into the body's velocity at the step.
      bs.body->setWorldTransform(Frame(p, q));
      if (bs.inWorld) world.SetBounds(bs.body.get(), bs.boundsSetIn);
    } else {
      Teleport(bs, Frame(p, q));
    }
  }
}

void PhysicsWorld::Impl::RefreshBody(BodyState& bs) {
  const Rigidbody& rb = *bs.rb;
  // Mass compared bit for bit, so that a NaN mass does not rebuild the body every step.
  if (rb.isKinematic != bs.kinematic || rb.useGravity != bs.gravity ||
      std::memcmp(&rb.mass.value(), &bs.mass, sizeof(float)) != 0 || rb.continuousDetection != bs.ccd ||
      rb.gameObject().layer() != bs.layer) {
    bool in = bs.inWorld;
    RemoveFromWorld(bs);
    ApplyBodySettings(bs);
    if (in) AddToWorld(bs);
  } else if (rb.drag != bs.drag || rb.angularDrag != bs.angularDrag) {
    bs.drag = rb.drag;
    bs.angularDrag = rb.angularDrag;
    bs.body->setDamping(BulletDamping(bs.drag), BulletDamping(bs.angularDrag));
    bodyWatch[bs.index].settings.drag = bs.drag;
    bodyWatch[bs.index].settings.angularDrag = bs.angularDrag;
  }
}

void PhysicsWorld::Impl::Teleport(BodyState& bs, const btTransform& t) {
  Stir(bs);
  bs.body->setCenterOfMassTransform(t);
  bs.body->activate(true);
  if (bs.inWorld) world.SetBounds(bs.body.get(), bs.boundsSetIn);
}

}  // namespace engine
