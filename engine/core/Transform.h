#pragma once
// Placement of a GameObject: local position, rotation and scale relative to
// the parent, and the world pose derived from them.
//
// Every change of a local pose, scale or parent (and of the object's layer,
// which physics reads along with the pose) advances one clock shared by all
// transforms and stamps the transform with it. A world pose read at clock C
// is still right while no transform from this one up to the root changed
// after C: physics uses this to push only what moved.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Quat.h"

namespace engine {

class Transform final : public Component {
 public:
  // Position in world space. Kept from the last read while nothing on the way to the root changed,
  // so a read after a change gives what walking the parents gives, to the bit.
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
  void SetLocalPosition(Vec3 p) {
    if (p != localPosition_) Touch();
    localPosition_ = p;
  }
  // Rotation relative to the parent.
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) {
    if (q != localRotation_) Touch();
    localRotation_ = q;
  }
  // Rotation relative to the parent as Euler angles in degrees.
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
  // Scale relative to the parent.
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    if (s != localScale_) Touch();
    localScale_ = s;
  }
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

  // The shared clock: its value now. It only ever advances.
  static uint64_t Clock() { return clock_; }
  // The clock's value at this transform's last change.
  uint64_t changedAt() const { return changedAt_; }
  // True when this transform or one above it changed after the clock read `since`.
  bool ChangedSince(uint64_t since) const {
    for (const Transform* t = this; t; t = t->parent_)
      if (t->changedAt_ > since) return true;
    return false;
  }

 private:
  friend class GameObject;
  friend class Scene;
  // Stamps a change. A NaN coordinate compares unequal to itself, so it stamps on every set: harmless.
  void Touch() { changedAt_ = ++clock_; }
  static inline uint64_t clock_ = 0;
  uint64_t changedAt_ = ++clock_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  // The world pose as last read and the clock then (0: not read yet).
  mutable Vec3 worldPosition_{};
  mutable Quat worldRotation_{};
  mutable uint64_t positionAt_ = 0, rotationAt_ = 0;
};

}  // namespace engine
