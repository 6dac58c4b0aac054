#pragma once
// A rigid body: the part of an object that the physics world moves.
//
// A dynamic body is moved by the simulation and writes its pose to the
// object's transform after every step; a kinematic body follows its
// transform and pushes dynamic bodies out of its way. The body takes its
// shape from the enabled colliders on its object and on child objects that
// have no body of their own. The fields are settings (Setting.h): assigned at
// any time, they take effect at the next physics step; SetKinematic and
// SetUseGravity at once.
#include "engine/core/Component.h"
#include "engine/math/Quat.h"
#include "engine/physics/PhysicsHandle.h"
#include "engine/physics/Setting.h"

namespace engine {

// How AddForce and AddTorque read their vector.
enum class ForceMode {
  Force,           // mass * distance / time^2, spread over one physics step
  Acceleration,    // distance / time^2, spread over one physics step, mass ignored
  Impulse,         // mass * distance / time, applied at once
  VelocityChange,  // distance / time, applied at once, mass ignored
};

class Rigidbody : public ComponentT<Rigidbody> {
 public:
  // Mass in kilograms; values below 1e-4 are read as 1e-4.
  Setting<float> mass = 1.0f;
  // Linear drag: each physics step the velocity is divided by (1 + drag * step).
  Setting<float> drag = 0.0f;
  // Angular drag, the same rule for the angular velocity.
  Setting<float> angularDrag = 0.05f;
  // Follows the transform instead of the simulation; pushes, is never pushed.
  Setting<bool> isKinematic = false;
  // Falls under the world's gravity.
  Setting<bool> useGravity = true;
  // Sweeps the body's motion in each step so that a small fast body does not
  // pass through thin solids or thin triggers between two steps.
  Setting<bool> continuousDetection = false;

  // Linear velocity in world space.
  Vec3 velocity() const;
  // Sets the linear velocity (a kinematic body's velocity comes from its motion).
  void SetVelocity(Vec3 v);
  // Angular velocity in radians per second about the world axes.
  Vec3 angularVelocity() const;
  // Sets the angular velocity.
  void SetAngularVelocity(Vec3 w);
  // Pushes the body through its centre of mass; ignored by kinematic bodies.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // Turns the body about its centre of mass; ignored by kinematic bodies.
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Radial push from a point: directed from the point (moved down by
  // upwardsModifier) to the body, force * (1 - distance / radius) with the
  // distance from the unmoved point, nothing at or beyond the radius.
  void AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  // Switches between kinematic and dynamic at once (also sets isKinematic).
  void SetKinematic(bool on);
  // Switches gravity at once (also sets useGravity).
  void SetUseGravity(bool on);
  // World position of the body (its object's origin, which is also its centre of mass).
  Vec3 position() const;
  // World rotation of the body.
  Quat rotation() const;
  // True while the simulation has put the body to rest.
  bool IsSleeping() const;
  // Wakes a resting body.
  void WakeUp();

  // Joins the scene's physics world.
  void OnEnable() override;
  // Leaves it at once (also on Destroy).
  void OnDisable() override;

 private:
  friend struct PhysicsAccess;
  physics_detail::Slot<BodyState> state_;
  // Velocities set before the body joined the world, given to it when it does.
  Vec3 pendingVelocity_{};
  Vec3 pendingAngular_{};
};

}  // namespace engine
