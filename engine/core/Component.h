#pragma once
// Components attach to a GameObject. Behaviour is the component with the
// per-frame steps that the frame loop calls.
#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/core/CloneMap.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Collider;    // engine/physics
struct Collision;  // engine/physics
class Behaviour;

// The per-frame steps a behaviour type has of its own: the frame loop calls a behaviour only for
// the steps its type (or a base between it and Behaviour) defines, the others being empty.
enum BehaviourStep : uint8_t { kUpdateStep = 1, kLateUpdateStep = 2, kFixedUpdateStep = 4, kEveryStep = 7 };

class Component : public Object {
 public:
  Component() = default;
  // A copy keeps the settings (enabled flag) but none of the attachment state.
  Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
  ~Component() override = default;

  // The object this component is attached to.
  GameObject& gameObject() const { return *gameObject_; }
  // The object's transform.
  Transform& transform() const;
  // The scene of the object.
  Scene& scene() const;

  // Enabled flag of the component itself.
  bool enabled() const { return enabled_; }
  // Switches the component on or off; OnEnable / OnDisable follow the effective state.
  void SetEnabled(bool on);
  // Enabled, on an object that is active in the hierarchy, and not destroyed.
  bool IsActiveAndEnabled() const;

  // A copy of this component for a copied object tree (attached afterwards).
  virtual std::unique_ptr<Component> Clone() const = 0;
  // After a tree copy: points references into the source tree at the copies.
  virtual void RemapReferences(const CloneMap& map);

  // Called once the component is attached to an object in a scene.
  virtual void OnAttach() {}
  // Called when the component becomes active and enabled.
  virtual void OnEnable() {}
  // Called when it stops being active and enabled (also when destroyed).
  virtual void OnDisable() {}
  // Called once, when the component leaves the scene (object destroyed or component removed).
  virtual void OnDestroy() {}

  // Hook that a type registry installs to remap registered reference fields.
  static inline void (*remapHook)(Component&, const CloneMap&) = nullptr;

  // The per-frame steps of this component's type (BehaviourStep bits); every step unless the type
  // is made with ComponentT, which knows what it defines.
  virtual uint8_t OwnSteps() const { return kEveryStep; }

 private:
  friend class GameObject;
  friend class Scene;
  void UpdateEffectiveState();

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool effectiveOn_ = false;  // last state reported through OnEnable / OnDisable
  bool awakened_ = false;
  bool destroyCalled_ = false;
};

// Gives a component type its Clone through the copy constructor.
// (Every component type is made with it: a type derived from another without it would be copied as
// that other, and its own steps would not be seen.)
template <class Derived, class Base = Component>
class ComponentT : public Base {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  uint8_t OwnSteps() const override;
};

class Behaviour : public Component {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& o) : Component(o) {}
  // Called once when the behaviour first becomes active in a running scene.
  virtual void Awake() {}
  // Called once, before the first per-frame step, when active and enabled.
  virtual void Start() {}
  // Per-frame step.
  virtual void Update() {}
  // Step after every per-frame step of the frame.
  virtual void LateUpdate() {}
  // Physics step, before the simulation step.
  virtual void FixedUpdate() {}
  // A trigger pair with this object began to overlap in the last physics step.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  // A solid pair with this object began to touch in the last physics step.
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}

  // Starts a routine owned by this behaviour; it runs to its first wait at once.
  RoutineId StartRoutine(Routine routine);
  // Stops one routine of this behaviour (nothing if it has ended).
  void StopRoutine(RoutineId id);
  // Stops every routine of this behaviour.
  void StopAllRoutines();

  // True once Start has run.
  bool started() const { return started_; }

 private:
  friend class Scene;
  bool started_ = false;
};

template <class Derived>
using BehaviourT = ComponentT<Derived, Behaviour>;

// A step is the type's own when its member is declared anywhere below Behaviour: then its address
// is a member of that class, not Behaviour's empty one.
template <class Derived, class Base>
uint8_t ComponentT<Derived, Base>::OwnSteps() const {
  if constexpr (std::is_base_of_v<Behaviour, Derived>) {
    using Step = void (Behaviour::*)();
    uint8_t steps = 0;
    if (!std::is_same_v<decltype(&Derived::Update), Step>) steps |= kUpdateStep;
    if (!std::is_same_v<decltype(&Derived::LateUpdate), Step>) steps |= kLateUpdateStep;
    if (!std::is_same_v<decltype(&Derived::FixedUpdate), Step>) steps |= kFixedUpdateStep;
    return steps;
  } else {
    return kEveryStep;
  }
}

}  // namespace engine
