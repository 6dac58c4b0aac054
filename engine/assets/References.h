#pragma once
// The references of one scene load: fields that name another object by path
// ("../Muzzle", "/Level/Spawn") or a stored template ("Crate.json"). They
// are resolved after every object is built, since a path may point forwards;
// a path segment that matches nothing says which name was nearest.
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/LoadLocation.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace engine::sceneload {

// A reference waiting for the whole scene.
struct DeferredReference {
  Location loc;       // where it is written
  GameObject* owner;  // the object a relative path starts from; nullptr outside objects
  std::string path;
  // Sets the field to the target; false with why when the target does not fit (lacks the component).
  std::function<bool(GameObject&, std::string&)> assign;
};

class References {
 public:
  // Builds the stored template of a file on its first reference, under TemplateRoot();
  // returns nullptr with why when it cannot.
  using TemplateBuilder = std::function<GameObject*(const std::string& file, std::string& why)>;

  References(Scene*& scene, TemplateBuilder buildTemplate) : scene_(scene), buildTemplate_(std::move(buildTemplate)) {}

  void Defer(DeferredReference d) { deferred_.push_back(std::move(d)); }
  // Resolves every deferred reference, also those that resolving adds (a stored
  // template built on first use defers its own). enter is called before each,
  // so that mistakes are reported where the reference is written.
  void ResolveAll(const std::function<void(const DeferredReference&)>& enter,
                  const std::function<void(const std::string&)>& report);

  // The inactive root that stored templates are built under, made on first use.
  GameObject& TemplateRoot();
  // For an object renamed by an instance's overrides: its name as each file
  // that encloses it knows it, innermost first. A reference written in a
  // template keeps naming the object as that template does.
  void KnowAs(const GameObject& go, std::vector<std::pair<std::string, std::string>> nameByFile) {
    names_[&go] = std::move(nameByFile);
  }

 private:
  GameObject* Resolve(const std::string& path, GameObject* owner, const std::string& file, std::string& why);
  // The one child of parent named name as file knows it; a null parent stands for the scene's roots.
  GameObject* Child(GameObject* parent, const std::string& name, const std::string& file, std::string& why);
  const std::string& NameIn(const GameObject& go, const std::string& file) const;

  // The children of one parent by the names one file knows them by, made at the first look: a
  // path step costs the same however many children there are. The tree is complete when
  // references are resolved; a stored template built meanwhile only adds objects of its own.
  struct ChildIndex {
    std::unordered_map<std::string, std::pair<GameObject*, int>> byName;  // the first, and how many
    std::vector<std::string> names;                                        // in the tree's order
  };
  const ChildIndex& IndexOf(GameObject* parent, const std::string& file);

  Scene*& scene_;
  TemplateBuilder buildTemplate_;
  GameObject* templateRoot_ = nullptr;
  std::vector<DeferredReference> deferred_;
  std::unordered_map<const GameObject*, std::vector<std::pair<std::string, std::string>>> names_;
  std::map<std::pair<const GameObject*, std::string>, ChildIndex> index_;
  // The nearest name is looked for in the first few references that name nothing: past them the
  // search could cost more than the load (a file of thousands of broken paths into a large tree).
  int suggestionsLeft_ = 64;
};

}  // namespace engine::sceneload
