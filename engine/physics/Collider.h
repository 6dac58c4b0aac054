#pragma once
// Colliders give an object its shape in the physics world.
//
// A collider belongs to the nearest rigid body on its object or above it
// (attachedRigidbody); without one it is static. Solid colliders of one body
// act as a single compound shape; a trigger is kept as a separate volume that
// moves with its body, so that it reports overlaps without pushing anything.
// The object's lossy scale scales the shape. Switching a collider off (SetEnabled)
// or destroying it takes it out of the world at once. The fields are settings
// (Setting.h): assigned at any time, they take effect at the next physics step
// or ray cast.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vec3.h"
#include "engine/math/Mesh.h"
#include "engine/physics/PhysicsHandle.h"
#include "engine/physics/Setting.h"

namespace engine {

class GameObject;
class Rigidbody;

// What a collider asks the physics world to build; compared after any setting
// changed, so that changed fields (size, centre, trigger flag...) take effect.
struct ColliderShape {
  enum Kind : uint8_t { Box, Sphere, Capsule, Mesh } kind = Box;
  Vec3 center{};               // local centre
  Vec3 size{1, 1, 1};          // box
  float radius = 0.5f;         // sphere, capsule
  float height = 2;            // capsule, end to end
  int direction = 1;           // capsule axis: 0 x, 1 y, 2 z
  const void* mesh = nullptr;  // mesh: identity of the vertex data
  uint32_t meshRevision = 0;   // mesh: advanced when the vertex data is replaced
  bool convex = false;         // mesh
  bool isTrigger = false;
  // Field by field; a change rebuilds the collider in the world.
  bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
 public:
  // Reports overlaps (OnTriggerEnter) instead of colliding.
  Setting<bool> isTrigger = false;
  // Centre of the shape in the object's local space.
  Setting<Vec3> center = Vec3{};

  // The rigid body this collider belongs to, or nullptr when static.
  Rigidbody* attachedRigidbody() const;
  // The shape this collider describes.
  virtual ColliderShape Shape() const = 0;
  // Mesh colliders: the triangle list; empty for the others.
  virtual void MeshData(const std::vector<Vec3>*& vertices, const std::vector<uint32_t>*& indices) const;

  // Joins the scene's physics world.
  void OnEnable() override;
  // Leaves it at once (also on Destroy).
  void OnDisable() override;

 protected:
  // A shape of the given kind with the settings every collider shares (centre, trigger flag).
  ColliderShape BaseShape(ColliderShape::Kind kind) const;

 private:
  friend struct PhysicsAccess;
  physics_detail::Slot<ColliderState> state_;
};

// An axis-aligned box in the object's local space.
class BoxCollider : public ComponentT<BoxCollider, Collider> {
 public:
  // Edge lengths before scaling.
  Setting<Vec3> size = Vec3{1, 1, 1};
  // The shape description the world builds from.
  ColliderShape Shape() const override;
};

// A sphere; a non-uniform scale uses its largest axis.
class SphereCollider : public ComponentT<SphereCollider, Collider> {
 public:
  // Radius before scaling.
  Setting<float> radius = 0.5f;
  // The shape description the world builds from.
  ColliderShape Shape() const override;
};

// A capsule along one local axis; height runs end to end, caps included.
class CapsuleCollider : public ComponentT<CapsuleCollider, Collider> {
 public:
  // Radius before scaling (the larger of the two cross axes' scales applies).
  Setting<float> radius = 0.5f;
  // Length end to end, caps included, before scaling.
  Setting<float> height = 2.0f;
  // Axis of the capsule: 0 x, 1 y, 2 z.
  Setting<int> direction = 1;
  // The shape description the world builds from.
  ColliderShape Shape() const override;
};

// A triangle mesh. Bodies that move, triggers and convex colliders use the
// convex hull of the vertices; a static solid non-convex collider keeps the
// exact triangles. Its lists can change in place, so the world compares a
// mesh collider's shape at every step.
class MeshCollider : public ComponentT<MeshCollider, Collider> {
 public:
  // The mesh whose positions and triangles give the shape; when unset,
  // vertices and indices below are used instead.
  std::shared_ptr<const Mesh> mesh;
  // Vertex positions in the object's local space (used without a mesh).
  std::vector<Vec3> vertices;
  // Three indices a triangle into vertices (used without a mesh).
  std::vector<uint32_t> indices;
  // Use the convex hull even when static.
  Setting<bool> convex = false;
  // Replaces the own triangle list (takes effect at the next physics step).
  void SetMesh(std::vector<Vec3> positions, std::vector<uint32_t> triangles);
  // The shape description the world builds from.
  ColliderShape Shape() const override;
  // The mesh's positions and triangles, or the own lists without a mesh.
  void MeshData(const std::vector<Vec3>*& v, const std::vector<uint32_t>*& i) const override;

 private:
  uint32_t revision_ = 0;  // advanced by SetMesh so that the world rebuilds the shape
};

// A solid contact that began in the last physics step, as seen from one side.
struct Collision {
  // The other collider.
  Collider* collider = nullptr;
  // The other collider's object.
  GameObject* gameObject = nullptr;
  // The other collider's body, or nullptr when static.
  Rigidbody* rigidbody = nullptr;
  // Velocity of the other body minus this one's, just before the contact.
  Vec3 relativeVelocity{};
  // A contact point in world space.
  Vec3 point{};
  // Contact normal, pointing from the other collider towards this one.
  Vec3 normal{};
};

}  // namespace engine
