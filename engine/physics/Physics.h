#pragma once
// Scene queries. Ray casts filter by a layer mask only; the collision matrix
// does not apply to them.
#include <cmath>
#include <cstdint>

#include "engine/math/Ray.h"
#include "engine/math/Vec3.h"

namespace engine {

class Scene;
class Collider;
class GameObject;

// Whether queries report triggers.
enum class QueryTriggers { Ignore, Collide };

// The nearest hit of a ray cast.
struct RaycastHit {
  // Where the ray meets the surface, world space.
  Vec3 point{};
  // Surface normal at the point, unit length.
  Vec3 normal{};
  // Distance from the ray's origin to the point.
  float distance = 0;
  // The collider hit (a child collider of a body is reported as itself).
  Collider* collider = nullptr;
  // The collider's object.
  GameObject* gameObject = nullptr;
};

class Physics {
 public:
  // Casts a ray from origin along direction (any length but zero) up to
  // maxDistance, against colliders on layers in layerMask. Fills hit with the
  // nearest hit and returns true, or returns false. A ray that starts inside
  // a collider does not hit that collider.
  static bool Raycast(Scene& scene, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = INFINITY,
                      uint32_t layerMask = 0xFFFFFFFFu, QueryTriggers triggers = QueryTriggers::Ignore);
  // The same for a Ray.
  static bool Raycast(Scene& scene, const Ray& ray, RaycastHit& hit, float maxDistance = INFINITY,
                      uint32_t layerMask = 0xFFFFFFFFu, QueryTriggers triggers = QueryTriggers::Ignore) {
    return Raycast(scene, ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
  }
};

}  // namespace engine
