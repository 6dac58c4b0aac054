#pragma once
// Engine subsystems (physics, animation, drawing, ...) that hook into a scene's frame.
namespace engine {

class Scene;

// An engine subsystem attached to a scene, created on first use. Modules are
// destroyed after every object of the scene, so components may talk to their
// module until the end.
class SceneModule {
 public:
  virtual ~SceneModule() = default;
  // Lower runs first within each hook.
  virtual int Order() const { return 0; }
  // Once per physics step, after the behaviours' physics steps.
  virtual void FixedStep(Scene&, float /*dt*/) {}
  // Each frame before the per-frame steps (input-driven events such as buttons).
  virtual void PreUpdate(Scene&) {}
  // After per-frame steps and routines, before late steps (animators, particles).
  virtual void PostUpdate(Scene&, float /*dt*/) {}
  // After the late steps.
  virtual void PostLate(Scene&, float /*dt*/) {}
};

}  // namespace engine
