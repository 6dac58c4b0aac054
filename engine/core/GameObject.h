#pragma once
// Scene objects: name, tag, layer, activation, a transform and components.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
 public:
  // Use Scene::CreateGameObject; objects always belong to a scene.
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;

  // Name in the tree; paths (FindByPath) are made of these.
  std::string name;
  // Tag that game code looks objects up by (FindWithTag, CompareTag).
  std::string tag = "Untagged";

  // Physics layer, 0 to 31.
  int layer() const { return layer_; }
  void SetLayer(int layer);

  // The object's transform, always its first component.
  Transform& transform() const { return *transform_; }
  // The scene the object belongs to.
  Scene& scene() const { return *scene_; }

  // Own active flag.
  bool activeSelf() const { return activeSelf_; }
  // Active here and in every parent.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activates or deactivates; behaviours below that become active wake now.
  void SetActive(bool on);
  // Whether the object carries tag t.
  bool CompareTag(const std::string& t) const { return tag == t; }

  // Adds a component of type T (default-constructed) and returns it.
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
  }
  // Adds a ready-made component and returns it.
  Component* AddComponent(std::unique_ptr<Component> c);
  // First component of type T (or derived), or nullptr.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
  }
  // Every component of type T.
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
  }
  // First T on this object or below it (depth first); inactive objects only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* c : transform_->children())
      if (auto* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  // Every T on this object and below it (depth first).
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // First T on this object or a parent.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g;) {
      if (auto* t = g->GetComponent<T>()) return t;
      Transform* p = g->transform().parent();
      g = p ? &p->gameObject() : nullptr;
    }
    return nullptr;
  }
  // Every component in the order of adding, the transform first; destroyed ones stay to the end of the frame.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    for (Transform* c : transform_->children()) c->gameObject().CollectInChildren<T>(out, includeInactive);
  }
  // Recomputes activeInHierarchy below this object and reports changes to components.
  void RefreshActive();

  Scene* scene_;
  Transform* transform_;
  std::vector<std::unique_ptr<Component>> components_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  // Place in the scene's list of objects, which only ever appends and erases in order.
  uint64_t sequence_ = 0;
  // Listed for the end of the frame: destroyed, or holding a destroyed component.
  bool removalListed_ = false;
};

}  // namespace engine
