#pragma once
// Scene-file names of the physics components and their fields.
namespace engine {

// Registers Rigidbody, the colliders and SpringJoint with the type registry (may run more than once).
void RegisterPhysicsTypes();

}  // namespace engine
