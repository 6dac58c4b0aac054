/*
 * Turns a Bullet ray test into an engine hit. The static entry point finds the scene's world,
 * whose Raycast pushes pending state, bounds the ray and lets NearestRay filter candidates and
 * keep the closest. ResolveCollider then maps the object and child index to a collider; hit is
 * written only after that, so a miss leaves it untouched.
 */
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

struct NearestRay : btCollisionWorld::RayResultCallback {
  uint32_t mask = 0;
  bool triggers = false;
  int child = -1;
  btVector3 normal{0, 0, 0};
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    PairSide s = SideOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (s.solidless || (s.trigger && !triggers)) return false;
    // Masking the layer to 0..31 keeps the shift defined.
    return (mask >> (s.layer & 31)) & 1u;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Shrinking the closest fraction makes Bullet pass over anything farther, so the last result
    // accepted is the nearest.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

}  // namespace

bool PhysicsWorld::Impl::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                                 uint32_t layerMask, QueryTriggers triggers) {
  const float len = direction.Magnitude();
  // The negated comparisons also reject NaN, which a plain <= would let through.
  if (!(len > 1e-12f) || !(maxDistance > 0) || !std::isfinite(origin.x + origin.y + origin.z)) return false;
  // What game code changed since the last step counts for the query; only that is pushed.
  PushState();
  const Vec3 dir = direction / len;
  float reach = maxDistance;
  if (!std::isfinite(reach)) {
    // Bullet needs an end point: anything past the far corner of the world's bounds is empty.
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    // Distance to the centre plus the whole diagonal overshoots every corner: with a diagonal of
    // 10 and the origin 20 from the centre, reach is 31, while no corner is beyond 25.
    reach = (hi - lo).length() + (ToBt(origin) - (lo + hi) * 0.5f).length() + 1;
    if (!std::isfinite(reach)) return false;
  }
  NearestRay cb;
  cb.mask = layerMask;
  cb.triggers = triggers == QueryTriggers::Collide;
  world.rayTest(ToBt(origin), ToBt(origin + dir * reach), cb);
  if (!cb.hasHit()) return false;
  ColliderState* cs = ResolveCollider(cb.m_collisionObject, cb.child);
  if (!cs) return false;
  // The fraction is relative to reach, not maxDistance: 0.25 of a reach of 40 gives 10.
  hit.distance = cb.m_closestHitFraction * reach;
  hit.point = origin + dir * hit.distance;
  hit.normal = FromBt(cb.normal).Normalized();
  hit.collider = cs->collider;
  hit.gameObject = &cs->collider->gameObject();
  return true;
}

bool Physics::Raycast(Scene& scene, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggers triggers) {
  PhysicsWorld::Impl* w = FindWorld(scene);
  return w && w->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

}  // namespace engine
