/*
 * Turns the paths written in fields into objects once the whole tree stands. References queue up
 * while objects are built; ResolveAll walks the queue, sends each path either to the template
 * builder or step by step through the tree, and hands the target to the field's own assign. Name
 * lookups go through an index kept per parent and per file, because one object may bear different
 * names in different files. That index is filled at the first look and not refreshed, so the tree
 * must be complete before resolving starts.
 */
#include "engine/assets/References.h"

#include "engine/assets/NameSuggestion.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Diagnostics.h"
#include "engine/core/Scene.h"

namespace engine::sceneload {
namespace {
// The size test comes first because the subtraction is unsigned and would wrap for a short s. For
// "Crate.json" and ".json" the comparison starts at 10 - 5 = 5.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

GameObject& References::TemplateRoot() {
  if (!templateRoot_) {
    templateRoot_ = scene_->CreateGameObject(kTemplateRootName);
    templateRoot_->SetActive(false);
  }
  return *templateRoot_;
}

void References::ResolveAll(const std::function<void(const DeferredReference&)>& enter,
                            const std::function<void(const std::string&)>& report) {
  // Indexes, not iterators: resolving a template reference builds the template, which may defer more.
  for (size_t i = 0; i < deferred_.size(); ++i) {
    // Moved out before Resolve runs: a Defer during template building may reallocate deferred_ and
    // leave a reference into it dangling.
    DeferredReference d = std::move(deferred_[i]);
    enter(d);
    std::string why;
    GameObject* target = Resolve(d.path, d.owner, d.loc.file, why);
    if (!target) {
      report("the reference '" + d.path + "' resolves to nothing: " + why);
      continue;
    }
    if (!d.assign(*target, why)) report("the reference '" + d.path + "' names " + ObjectPath(*target) + ", which " + why);
  }
  deferred_.clear();
}

// Falls back to the object's present name when it has no recorded names or when file is not among
// them.
const std::string& References::NameIn(const GameObject& go, const std::string& file) const {
  auto it = names_.find(&go);
  if (it != names_.end())
    for (auto& [level, name] : it->second)
      if (level == file) return name;
  return go.name;
}

const References::ChildIndex& References::IndexOf(GameObject* parent, const std::string& file) {
  auto key = std::make_pair(static_cast<const GameObject*>(parent), file);
  auto it = index_.find(key);
  if (it != index_.end()) return it->second;
  ChildIndex ix;
  auto add = [&](GameObject* g) {
    // Left out of the scene's roots, so a path such as "/[Templates]/Crate" does not reach stored
    // templates.
    if (g == templateRoot_) return;
    const std::string& name = NameIn(*g, file);
    // A repeated name keeps its first object and raises the count: two children "Wheel" give one
    // entry with count 2 and one line in names.
    auto [entry, fresh] = ix.byName.try_emplace(name, g, 0);
    ++entry->second.second;
    if (fresh) ix.names.push_back(name);
  };
  if (!parent)
    for (GameObject* r : scene_->roots()) add(r);
  else
    for (Transform* c : parent->transform().children()) add(&c->gameObject());
  return index_.emplace(std::move(key), std::move(ix)).first->second;
}

// Succeeds only on a count of exactly 1. No match and several matches both return nullptr with why
// filled, but only a miss draws on the suggestion budget.
GameObject* References::Child(GameObject* parent, const std::string& name, const std::string& file, std::string& why) {
  const bool fromRoots = parent == nullptr;
  const ChildIndex& ix = IndexOf(parent, file);
  auto it = ix.byName.find(name);
  const int count = it == ix.byName.end() ? 0 : it->second.second;
  if (count == 1) return it->second.first;
  const std::string where = fromRoots ? "the scene" : ObjectPath(*parent);
  if (count == 0) {
    const std::string near = suggestionsLeft_ > 0 ? (--suggestionsLeft_, NearestName(name, ix.names)) : "";
    why = where + " has no " + (fromRoots ? "root object" : "child") + " named '" + name + "'" +
          (near.empty() ? "" : "; did you mean '" + near + "'?");
  } else {
    why = where + " has " + std::to_string(count) + " " + (fromRoots ? "root objects" : "children") + " named '" +
          name + "', so the path is ambiguous";
  }
  return nullptr;
}

// The ".json" ending decides first, so "props/Crate.json" is a file and not a walk. Otherwise, for
// "../Muzzle", the segment ".." ends at 2 and steps to the owner's parent, "Muzzle" is read from 3
// and looked up there, and pos becomes 10, past the size of 9, which ends the loop.
GameObject* References::Resolve(const std::string& path, GameObject* owner, const std::string& file, std::string& why) {
  if (EndsWith(path, ".json")) return buildTemplate_(path, why);
  // at == nullptr stands for the scene level, above the root objects.
  GameObject* at = owner;
  if (path[0] == '/') {
    at = nullptr;
  } else if (!owner) {
    why = "a relative path needs an object to start from; outside objects use \"/Root/...\"";
    return nullptr;
  }
  size_t pos = path[0] == '/' ? 1 : 0;
  // The test is <= so that a trailing slash still yields one last, empty segment: "A/" is refused,
  // and so are "" and "/".
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string seg = path.substr(pos, end - pos);
    pos = end + 1;
    if (seg.empty()) {
      why = "the path has an empty name";
      return nullptr;
    }
    if (seg == ".") continue;
    if (seg == "..") {
      if (!at) {
        why = "'..' goes above the scene";
        return nullptr;
      }
      Transform* p = at->transform().parent();
      // A root object has no parent, so ".." from it lands on the scene level, and "../Other"
      // finds another root.
      at = p ? &p->gameObject() : nullptr;
      // Stored templates are a world of their own: their root is their top.
      if (at == templateRoot_ && templateRoot_) {
        why = "'..' goes above the template's root";
        return nullptr;
      }
      continue;
    }
    at = Child(at, seg, file, why);
    if (!at) return nullptr;
  }
  // Reached when the walk ends on the scene level, as ".." from a root object does.
  if (!at) why = "the path names the scene itself, not an object";
  return at;
}

}  // namespace engine::sceneload
