/*
 * Turns collider components into the plain shape descriptions that the physics world builds from.
 * Enabling a collider registers it with the scene's world and disabling removes it. Each concrete
 * type fills in its own fields on top of BaseShape, and mesh colliders also lend out their vertex
 * and index lists through MeshData.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsInternal.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const {
  // The cached owner counts only while the state is not dirty; otherwise the hierarchy decides.
  if (ColliderState* cs = state_.get(); cs && !cs->dirty) return cs->owner ? cs->owner->rb : nullptr;
  // Not in the world yet (or switched off): the body it would belong to.
  for (const GameObject* g = &gameObject(); g;) {
    // A disabled or inactive body is passed over, so the search goes on to the parents.
    if (auto* rb = g->GetComponent<Rigidbody>(); rb && rb->IsActiveAndEnabled()) return rb;
    Transform* p = g->transform().parent();
    g = p ? &p->gameObject() : nullptr;
  }
  return nullptr;
}

void Collider::MeshData(const std::vector<Vec3>*& vertices, const std::vector<uint32_t>*& indices) const {
  vertices = nullptr;
  indices = nullptr;
}

void Collider::OnEnable() { scene().Module<PhysicsWorld>().impl().AddCollider(*this); }

void Collider::OnDisable() {
  // With no world found there is nothing to leave.
  if (auto* w = FindWorld(scene())) w->RemoveCollider(*this);
}

ColliderShape Collider::BaseShape(ColliderShape::Kind kind) const {
  ColliderShape s;
  s.kind = kind;
  s.center = center;
  s.isTrigger = isTrigger;
  return s;
}

ColliderShape BoxCollider::Shape() const {
  ColliderShape s = BaseShape(ColliderShape::Box);
  s.size = size;
  return s;
}

ColliderShape SphereCollider::Shape() const {
  ColliderShape s = BaseShape(ColliderShape::Sphere);
  s.radius = radius;
  return s;
}

ColliderShape CapsuleCollider::Shape() const {
  ColliderShape s = BaseShape(ColliderShape::Capsule);
  s.radius = radius;
  s.height = height;
  s.direction = direction;
  return s;
}

// Leaves mesh alone: while that is set, these lists stay unused.
void MeshCollider::SetMesh(std::vector<Vec3> positions, std::vector<uint32_t> triangles) {
  vertices = std::move(positions);
  indices = std::move(triangles);
  ++revision_;
}

ColliderShape MeshCollider::Shape() const {
  ColliderShape s = BaseShape(ColliderShape::Mesh);
  const std::vector<Vec3>& v = mesh ? mesh->positions : vertices;
  const std::vector<uint32_t>& i = mesh ? mesh->indices : indices;
  s.mesh = mesh ? static_cast<const void*>(mesh.get()) : static_cast<const void*>(v.data());
  // Sizes too, so that a list replaced in place (same storage) still counts as new.
  s.meshRevision = revision_ * 2654435761u + static_cast<uint32_t>(v.size() * 31 + i.size());
  s.convex = convex;
  return s;
}

// Lends pointers without copying; they follow the same mesh-first choice as Shape().
void MeshCollider::MeshData(const std::vector<Vec3>*& v, const std::vector<uint32_t>*& i) const {
  v = mesh ? &mesh->positions : &vertices;
  i = mesh ? &mesh->indices : &indices;
}

}  // namespace engine
