#pragma once
// A spring between this object's rigid body and a connected body (or a
// fixed point in the world when there is none). The spring pulls the two
// anchors together along every axis; rotation stays free.
//
// In Bullet it is a 6-dof spring constraint whose frames sit at the two
// anchors, taken from the transforms when the joint is (re)built, so a body
// moved by game code just before is joined where it now is. The world
// rebuilds joints whenever bodies come or go; auto-configuration takes
// connectedAnchor only once per connection (a new connected body or anchor),
// so such a rebuild never turns a stretched pose into the rest pose.
//
// A spring stiffer than one physics step can carry is held at
// omega * dt = 1/2, omega = sqrt(spring / m), m the reduced mass of the two
// bodies (the dynamic one's mass against a kinematic body or the world);
// the damper is held at damper * dt <= m. Past these the explicit spring
// rings and blows up.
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
  // Spring strength: force per unit of stretch (held to what a step can carry, see above).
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
