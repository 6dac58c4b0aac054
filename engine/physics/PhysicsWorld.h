#pragma once
// The physics world of a scene: a Bullet dynamics world behind a pimpl, so
// that nothing outside engine/physics sees Bullet.
//
// Each physics step (FixedStep, once per 0.02 s step after the behaviours'
// FixedUpdate):
//   1. components that were switched on, off or changed are brought into the
//      world; rigid body fields, collider fields, layers and scales are read;
//   2. kinematic bodies, static colliders and triggers take their transforms'
//      poses; a dynamic body whose transform was moved by game code jumps there;
//   3. one Bullet step of exactly dt;
//   4. dynamic bodies write their poses to their transforms;
//   5. pairs that began to touch are collected (as handles), then
//      OnTriggerEnter / OnCollisionEnter run on both sides.
// A ray cast does 1 and 2 first, so that it sees what game code changed.
//
// Each part pays for what changed, not for what there is:
//   - 1 and 2 read an object again only when its transform, or one above it,
//     is stamped after the last read (Transform: pose, parent, scale, layer),
//     and compare the plain fields of colliders and bodies (Setting) only when
//     one was assigned since; mesh colliders and joints are compared always.
//     What changed reaches Bullet in the order of the world's lists, as when
//     everything was compared, so the calls Bullet sees do not depend on what
//     was skipped;
//   - 4, and the sweeps of fast bodies, visit only the bodies that Bullet's
//     solver was handed, those of the islands awake in the step;
//   - a fast solid's sweep tests the world's triggers alone (the only things
//     it reports), with Bullet's own test of each trigger's broadphase leaf;
//     when it meets two or more, Bullet's world sweep is made instead, as
//     only its walk gives the order in which they are reported;
//   - Bullet's bounds update at the start of 3 leaves out the kinematic and
//     static objects whose bounds 2 has just set, moving each one's proxy in
//     the broadphase's stage list as Bullet's own call would, so that pairs
//     form in the same order;
//   - 5 reads only the contact manifolds that may have changed: those of
//     pairs with a side awake, and those made, cleared or released. A pair
//     that nothing read again keeps its state: a manifold of two bodies at
//     rest is as it was.
//
// Fixed solver set-up, so that a run repeats exactly for the same inputs:
// sequential impulse solver, 10 iterations, warm starting, no random order,
// split impulse on; gravity (0, -9.81, 0); one sub-step per step; bodies
// rest after 2 s below 0.1 m/s and 0.1 rad/s.
//
// Which pairs meet: pairs that the layer matrix excludes never meet. A pair
// with a trigger meets when at least one side has a rigid body (kinematic or
// dynamic), so a kinematic trigger finds kinematic and static colliders. A
// solid pair meets when at least one side is a dynamic body. Two colliders
// of one body never meet, and neither does a trigger with the bodies below
// its body in the hierarchy, or below its object when it has none (a runner's
// trigger around its own bones and the shields it carries, a turret man's
// over his ragdoll): such a pair keeps its place in Bullet's pair cache and
// its manifold, so that every other result stays the same, but skips the
// narrow phase. A
// trigger pair begins when the shapes overlap; a solid pair when Bullet first
// reports a contact point (the solver acts on it in that step). Either stays
// in touch until Bullet drops the contact, so a resting contact fires once.
//
// The layer matrix is read when pairs form: set it up (Layers::Load) before
// the scene starts; an object's own layer may change at any time.
//
// Callbacks reach every behaviour of the collider's object, enabled or not,
// while the object is active, and also the behaviours of the body's object
// when the collider sits on a child of it. A pair is skipped when either
// collider has been switched off or destroyed by an earlier callback.
#include <memory>

#include "engine/core/Scene.h"
#include "engine/math/Vec3.h"

namespace engine {

class PhysicsWorld : public SceneModule {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;

  // One physics step of dt seconds (the frame loop calls it).
  void FixedStep(Scene& scene, float dt) override;

  // World gravity, (0, -9.81, 0) unless set.
  Vec3 gravity() const;
  // Changes the gravity of every body that uses it.
  void SetGravity(Vec3 g);

  // Number of rigid bodies switched on (tools, benchmarks).
  int bodyCount() const;
  // Number of colliders switched on.
  int colliderCount() const;
  // Number of pairs in touch after the last step.
  int touchingPairCount() const;

  // The Bullet side, declared in PhysicsInternal.h.
  struct Impl;
  // The Bullet side; only engine/physics sources can use it.
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
