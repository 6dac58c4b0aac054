#pragma once
// A spring between this object's rigid body and a connected body (or a
// fixed point in the world when there is none). The spring pulls the two
// anchors together along every axis; rotation stays free.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec3.h"
#include "engine/physics/PhysicsHandle.h"

namespace engine {

class Rigidbody;

class SpringJoint : public ComponentT<SpringJoint> {
 public:
  // The body at the other end; unset means the world. A set body that is gone
  // leaves the joint without effect.
  Handle<Rigidbody> connectedBody;
  // Anchor on this object, in its local space.
  Vec3 anchor{};
  // Anchor on the connected body in its local space (world space without one).
  Vec3 connectedAnchor{};
  // When true, connectedAnchor is taken, at connection time, from where this
  // object's anchor is then, so the spring keeps the objects as they were placed.
  bool autoConfigureConnectedAnchor = true;
  // Spring strength: force per unit of stretch.
  float spring = 10;
  // Damping: force per unit of stretch speed.
  float damper = 0.2f;

  // Changes the strength at once (the field also works; it is read every step).
  void SetSpring(float strength);

  // In a copied tree, points connectedBody at the copy of its body.
  void RemapReferences(const CloneMap& map) override;
  // Joins the scene's physics world.
  void OnEnable() override;
  // Leaves it at once (also on Destroy).
  void OnDisable() override;

 private:
  friend struct PhysicsAccess;
  physics_detail::Slot<JointState> state_;
};

}  // namespace engine
