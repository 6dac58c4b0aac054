#pragma once
// Placement of a GameObject: local position, rotation and scale relative to
// the parent, and the world pose derived from them.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Quat.h"

namespace engine {

class Transform final : public Component {
 public:
  // Position in world space.
  // Position in world space (walks the parents: keep it in a local when read often).
  Vec3 position() const;
  // Moves to a world position.
  void SetPosition(Vec3 world);
  // Rotation in world space.
  Quat rotation() const;
  // Turns to a world rotation.
  void SetRotation(Quat world);
  // Sets both in one go.
  void SetPositionAndRotation(Vec3 world, Quat rot);
  // World rotation as Euler angles in degrees.
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  // Turns to world Euler angles in degrees.
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }

  // Position relative to the parent.
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  // Rotation relative to the parent.
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) { localRotation_ = q; }
  // Rotation relative to the parent as Euler angles in degrees.
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 degrees) { localRotation_ = Quat::Euler(degrees); }
  // Scale relative to the parent.
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  // Product of the scales up the hierarchy (exact without rotated, non-uniform parents).
  Vec3 lossyScale() const;

  // Unit axes of the object in world space.
  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }

  // Local point to world point.
  Vec3 TransformPoint(Vec3 local) const;
  // World point to local point.
  Vec3 InverseTransformPoint(Vec3 world) const;
  // Local direction to world direction (rotation only).
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  // Rotates the object to look at a world point.
  void LookAt(Vec3 worldPoint, Vec3 up = Vec3::Up());
  // Moves by a world offset.
  void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }

  // The parent transform, or nullptr at the root.
  Transform* parent() const { return parent_; }
  // Re-parents. With keepWorld the world pose stays as it was; else the local pose does.
  // Refused (nothing changes) when it would make a loop or the parent is destroyed.
  void SetParent(Transform* parent, bool keepWorld = true);
  // Children in order.
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
  const std::vector<Transform*>& children() const { return children_; }
  // Direct child by name, or nullptr.
  Transform* Find(const std::string& name) const;
  // Position among the parent's children (or among the scene roots).
  int GetSiblingIndex() const;
  // True when this is t or under t.
  bool IsChildOf(const Transform& t) const;

  // Transforms are not copied on their own (nullptr); a tree copy builds them with their objects.
  std::unique_ptr<Component> Clone() const override;

 private:
  friend class GameObject;
  friend class Scene;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
