#pragma once
// A scene: the tree of objects, the behaviours that the frame loop steps, the
// routines, pending destructions and the engine modules (physics, animation,
// ...) that hook into the frame. Which scene runs is SceneManager's business
// (SceneManager.h), the order of a frame's steps FrameLoop's (FrameLoop.h).
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneModule.h"

namespace engine {

class Scene {
 public:
  // An empty scene, asleep until Awaken; buildIndex -1 for one not in the build list.
  explicit Scene(std::string name = "Scene", int buildIndex = -1);
  // Disables and destroys every component (OnDisable, OnDestroy) before any memory goes.
  ~Scene();
  Scene(const Scene&) = delete;

  // The scene's name (from its file).
  const std::string& name() const { return name_; }
  // Position in the build list, or -1.
  int buildIndex() const { return buildIndex_; }

  // Creates an empty object (active) at the root or under parent.
  GameObject* CreateGameObject(const std::string& name, Transform* parent = nullptr);
  // Copies an object tree with all its components, placed at a world pose under parent.
  GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
  // Copies an object tree keeping its local pose, under parent.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  // Destroys an object (with its tree) or a component, now or after delay seconds.
  // Handles test false from the moment it happens; memory goes at the end of the frame.
  void Destroy(Object* obj, float delay = 0.0f);

  // Root objects in order.
  const std::vector<GameObject*>& roots() const { return roots_; }
  // Every component of type T on active objects, in hierarchy order.
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (GameObject* r : roots_) r->CollectInChildren<T>(out, false);
    return out;
  }
  // First component of type T on an active object.
  template <class T>
  T* FindObjectOfType() const {
    for (GameObject* r : roots_)
      if (T* t = r->GetComponentInChildren<T>(false)) return t;
    return nullptr;
  }
  // First active object with the tag, or nullptr.
  GameObject* FindWithTag(const std::string& tag) const;
  // Every active object with the tag, in hierarchy order.
  std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
  // Object by path of names from the root ("Canvas/Start/Button"), active or not.
  GameObject* FindByPath(const std::string& path) const;

  // The module of type T, created on first use.
  template <class T>
  T& Module() {
    for (auto& m : modules_)
      if (auto* t = dynamic_cast<T*>(m.get())) return *t;
    auto m = std::make_unique<T>(*this);
    T& ref = *m;
    AddModule(std::move(m));
    return ref;
  }
  // The module of type T if it exists.
  template <class T>
  T* FindModule() const {
    for (auto& m : modules_)
      if (auto* t = dynamic_cast<T*>(m.get())) return t;
    return nullptr;
  }

  // Wakes the whole scene once it is built: Awake and OnEnable of every active
  // component. Objects created later wake as they are created.
  void Awaken();
  // True once Awaken has run.
  bool awake() const { return awake_; }

  // ---- Frame steps, called by the frame loop ----
  void RunFixedStep(float dt);
  void RunStartAndUpdate(float dt);
  void RunLateUpdate(float dt);
  // Delayed destructions that are due, then removal of every destroyed object.
  void EndFrame();

  // Number of objects in the scene (including destroyed ones not yet removed).
  size_t objectCount() const { return objects_.size(); }

 private:
  friend class GameObject;
  friend class Component;
  friend class Behaviour;
  friend class Transform;
  friend struct NextFrame;
  friend struct WaitForSeconds;

  struct RoutineEntry {
    Handle<Behaviour> owner;
    Behaviour* ownerPtr;
    Routine::HandleType h;
    RoutineId id;
    bool stopped = false;
  };
  struct DelayedDestroy {
    Handle<Object> target;
    double at;
  };

  void AddModule(std::unique_ptr<SceneModule> m);
  void Attach(GameObject& go, Component& c);
  void WakeTree(GameObject& go);
  void DestroyTree(GameObject& go);
  void DestroyComponentNow(Component& c);
  void ResumeRoutines();
  RoutineId StartRoutine(Behaviour& owner, Routine r);
  void StopRoutines(const Behaviour* owner, RoutineId id);  // id 0: all of owner
  GameObject* CloneTree(const GameObject& src, Transform* parent, CloneMap& map);
  // Copies a tree, places it (when a pose is given), remaps its references and wakes it.
  GameObject* CopyTree(const GameObject& original, Transform* parent, const Vec3* position, const Quat* rotation);
  void RemoveRoot(GameObject* go);
  // Lists an object for the end of the frame (destroyed itself, or one of its components).
  void ListForRemoval(GameObject& go);

  std::string name_;
  int buildIndex_;
  bool awake_ = false;
  bool tearingDown_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Behaviour*> behaviours_;  // in attach order; destroyed ones leave at the end of the frame
  // Of those, the ones not started yet, and the ones with each per-frame step of their own (in the
  // same order): the frame calls no behaviour for a step that is empty for it.
  std::vector<Behaviour*> unstarted_, updaters_, lateUpdaters_, fixedUpdaters_;
  std::vector<RoutineEntry> routines_;
  std::vector<DelayedDestroy> delayed_;
  std::vector<std::unique_ptr<SceneModule>> modules_;
  bool pendingRemoval_ = false;
  // The objects that the end of the frame must look at, so that it never walks the whole scene.
  std::vector<GameObject*> removals_;
  uint64_t nextSequence_ = 0;
  int wakeSuppressed_ = 0;  // > 0 while a tree copy is being built
  RoutineId nextRoutineId_ = 1;
};

}  // namespace engine

// Code that drives scenes has always reached the manager and the loop through this header.
#include "engine/core/FrameLoop.h"
#include "engine/core/SceneManager.h"
