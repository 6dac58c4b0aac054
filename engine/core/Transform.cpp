/*
 * Works out world poses from local ones by walking up the parent chain, and turns world-space
 * requests back into local values. World position and rotation are cached with the shared clock's
 * reading and recomputed once this transform or an ancestor is stamped later than that. The world
 * setters go through the local ones, which do the stamping. Re-parenting keeps the parent link,
 * the child lists and the scene's root list in step.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <string>

#include "engine/core/Diagnostics.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  // Transforms are stamped from 1 upwards, so 0 can only mean never read.
  if (positionAt_ == 0 || ChangedSince(positionAt_)) {
    worldPosition_ = parent_->TransformPoint(localPosition_);
    positionAt_ = clock_;
  }
  return worldPosition_;
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  if (rotationAt_ == 0 || ChangedSince(rotationAt_)) {
    // The recursive call refreshes the ancestors' cached rotations too, whereas position() leaves
    // their caches alone.
    worldRotation_ = parent_->rotation() * localRotation_;
    rotationAt_ = clock_;
  }
  return worldRotation_;
}

Vec3 Transform::lossyScale() const {
  return parent_ ? Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vec3 world) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quat world) {
  // Normalizing keeps rounding errors from building up in the stored quaternion.
  SetLocalRotation(parent_ ? (parent_->rotation().Inverse() * world).Normalized() : world);
}

void Transform::SetPositionAndRotation(Vec3 world, Quat rot) {
  SetPosition(world);
  SetRotation(rot);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = localRotation_ * Scale(localScale_, local) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Divides per axis, giving 0 where the divisor is 0: (6, 4, 2) by (2, 0, 1) gives (3, 0, 2).
static Vec3 SafeDivide(Vec3 v, Vec3 s) {
  auto d = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
  return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}

// Undoes TransformPoint in reverse, from the root down. With no parent or rotation, scale 2 and
// position 5 take local 3 to 11, and (11 - 5) / 2 gives 3 back. An axis scaled by 0 comes back as
// 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  return SafeDivide(localRotation_.Inverse() * (p - localPosition_), localScale_);
}

void Transform::LookAt(Vec3 worldPoint, Vec3 up) {
  Vec3 d = worldPoint - position();
  // A point closer than about 1e-6 units gives no usable direction, so the rotation stays.
  if (d.SqrMagnitude() > 1e-12f) SetRotation(Quat::LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  // A transform can never become its own ancestor.
  if (parent && parent->IsChildOf(*this)) return;
  // A destroyed parent's memory goes at the end of the frame, and a live child would go on pointing at it.
  if (parent && parent->gameObject().IsDestroyed()) {
    Diagnose(DiagLevel::Warning, ObjectPath(gameObject()),
             "cannot move under the destroyed object " + ObjectPath(parent->gameObject()));
    return;
  }
  // The world pose must be read before parent_ changes, since it is derived through the old
  // parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  GameObject& go = gameObject();
  Scene& sc = go.scene();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else {
    sc.RemoveRoot(&go);
  }
  parent_ = parent;
  // A new parent changes what the world pose is made of, even when the pose stays.
  Touch();
  if (parent_) parent_->children_.push_back(this);
  else sc.roots_.push_back(&go);
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
    // World scale 6 under a parent of world scale 2 becomes local scale 3.
    SetLocalScale(parent_ ? SafeDivide(ws, parent_->lossyScale()) : ws);
  }
  go.RefreshActive();
}

Transform* Transform::Find(const std::string& name) const {
  for (Transform* c : children_)
    if (c->gameObject().name == name && !c->gameObject().IsDestroyed()) return c;
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  const GameObject* self = &gameObject();
  if (parent_) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
  }
  auto& roots = self->scene().roots();
  return static_cast<int>(std::find(roots.begin(), roots.end(), self) - roots.begin());
}

// Counts the transform itself, which is how SetParent also refuses to parent an object to itself.
bool Transform::IsChildOf(const Transform& t) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == &t) return true;
  return false;
}

std::unique_ptr<Component> Transform::Clone() const {
  // Copied trees build their transforms with their objects; see Scene::Instantiate.
  return nullptr;
}

}  // namespace engine
