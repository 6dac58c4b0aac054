#pragma once
// The component that plays an AnimatorController on its object: it keeps the
// parameter values and the current state, advances the state's clip, fires the
// clip's events, follows transitions and writes the pose of the child transforms.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Scene.h"

namespace engine {

class Animator : public ComponentT<Animator> {
 public:
  // The state machine to play; scene files set it after construction, so the
  // animator binds to it (parameters at their defaults, default state) on first use.
  std::shared_ptr<const AnimatorController> controller;
  // Playback speed of the whole animator, multiplied with each state's own speed.
  float speed = 1;

  // Sets an int parameter; an unknown name or a bool parameter is reported and ignored.
  void SetInteger(const std::string& name, int value);
  // Value of an int parameter (0 when there is none of that name).
  int GetInteger(const std::string& name) const;
  // Sets a bool parameter; an unknown name or an int parameter is reported and ignored.
  void SetBool(const std::string& name, bool value);
  // Value of a bool parameter (false when there is none of that name).
  bool GetBool(const std::string& name) const;
  // Jumps to a state now, from its start (also when it is the current state).
  void Play(const std::string& stateName);
  // Name of the current state, or "" without a controller.
  std::string currentStateName() const;
  // Progress in the current state: 1 = one pass of its clip; grows past 1 as a loop repeats.
  float normalizedTime() const;

  // Advances by dt seconds of game time; the animator module calls it once a frame.
  void Advance(float dt);

  // Joins the scene's animator module: from now on it advances every frame.
  void OnEnable() override;
  // Leaves the module: a switched-off animator holds its pose and raises no events.
  void OnDisable() override;

  // Delivers an event to the behaviours of the animated object; returns false when
  // none of them has the operation. The type registry installs it.
  using EventHandler = std::function<bool(GameObject&, const std::string& op, const AnimationEventArg&)>;
  static inline EventHandler eventHandler;

 private:
  friend class AnimatorModule;
  // Play state: belongs to this instance, so a copied animator starts afresh.
  struct Runtime {
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
    std::shared_ptr<const AnimatorController> bound;
    std::vector<int> values;  // per parameter; bools as 0 / 1
    int state = -1;
    float time = 0;  // seconds into the current pass
    int pass = 0;    // completed passes of a looping clip
    size_t nextEvent = 0;
    unsigned serial = 0;  // advanced on every state entry
    std::vector<Handle<Transform>> targets;  // per track of the current clip
    int moduleSlot = -1;
  };

  void Bind() const;
  void Enter(int state) const;
  bool FireEvents(float upTo, unsigned serial);
  bool Holds(const AnimatorTransition& t) const;
  void ApplyPose() const;
  int Parameter(const std::string& name, AnimatorParameter::Type type, const char* action) const;

  mutable Runtime rt_;
};

// Steps the scene's enabled animators after the per-frame steps, before the late steps.
class AnimatorModule : public SceneModule {
 public:
  explicit AnimatorModule(Scene&) {}
  // Animators run before particle systems, so an event that plays an effect shows it this frame.
  int Order() const override { return -10; }
  // Advances every registered animator by the frame time.
  void PostUpdate(Scene&, float dt) override;
  // Registers an animator that became active and enabled.
  void Add(Animator& a);
  // Unregisters it; safe while the module is stepping.
  void Remove(Animator& a);
  // Number of registered animators.
  size_t count() const { return live_; }

 private:
  std::vector<Animator*> slots_;  // null where an animator left during a step
  size_t live_ = 0;
  bool stepping_ = false;
};

}  // namespace engine
