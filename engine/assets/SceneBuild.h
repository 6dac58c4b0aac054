#pragma once
// The scene loader's inside, shared by its files: the load in progress (its
// context for field loaders, the files it read, the references it defers)
// and the building of objects, template instances and their overrides.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/AssetCache.h"
#include "engine/assets/LoadLocation.h"
#include "engine/assets/References.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/TypeRegistry.h"

namespace engine::sceneload {

// Changes to a template's objects, written on an instance. `path` is relative
// to the object it is handed to; "" is that object.
struct Override {
  std::string path;
  const Json* changes;
  std::string file;
  bool* used;
};

struct ComponentEntry {
  const TypeInfo* info;
  void* object;
  const Json* fields;  // from the object's own entry, may be null
  std::string file;
  std::vector<std::pair<const Json*, std::string>> overrides;  // later wins
};

// Whether a file holds a template: {"object": {...}}.
inline bool IsTemplate(const Json& j) {
  return j.is_object() && j.size() == 1 && j.contains("object") && j["object"].is_object();
}

// One load: builds the objects of a scene or template file into a scene and
// collects every mistake, each at the file, object path and field where it is written.
// Objects, instances and overrides are built in ObjectBuild.cpp; the context,
// the files and the finishing steps are in SceneLoader.cpp.
class SceneBuild final : public LoadContext {
 public:
  explicit SceneBuild(const std::string& assetsDir)
      : cache_(assetsDir), refs_(scene_, [this](const std::string& file, std::string& why) {
          return StoredTemplate(file, why);
        }) {}

  std::vector<std::string> errors;
  std::vector<LoadMistake> mistakes;

  // ---- LoadContext
  void Error(const std::string& message) override;
  void FieldError(const std::string& field, const std::string& message) override;
  void PushField(const std::string& name) override { cur_.fields.push_back(name); }
  void PopField() override { cur_.fields.pop_back(); }
  void DeferReference(const std::string& path,
                      std::function<bool(GameObject&, std::string&)> assign) override {
    refs_.Defer({cur_, owner_, path, std::move(assign)});
  }
  void AfterReferences(std::function<void(LoadContext&)> fn) override {
    after_.push_back({cur_, loadingObject_, std::move(fn)});
  }
  std::shared_ptr<const void> LoadAsset(std::type_index type, const std::string& name) override;
  bool ReadJson(const std::string& name, Json& out) override {
    const Json* j = ReadCached(name);
    if (j) out = *j;
    return j != nullptr;
  }
  bool AssetPath(const std::string& name, std::string& fullPath) override;

  // ---- building
  std::unique_ptr<Scene> BuildScene(const std::string& file, int buildIndex);
  std::unique_ptr<Scene> BuildTemplateAlone(const std::string& file);
  // Resolves every reference, then runs the post-load callbacks.
  void Finish();
  // Every file name read or tried, sorted.
  std::vector<std::string> FilesRead() const { return cache_.FilesRead(); }

 private:
  struct After {
    Location loc;
    const void* object;  // the component checked, or nullptr
    std::function<void(LoadContext&)> fn;
  };

  void Report(const Location& l, const std::string& message) {
    // A mistake inside a template instance is the template's; say which scene met it.
    const bool inInstance = l.referrer.empty() && !baseFile_.empty() && l.file != baseFile_;
    errors.push_back(Where(l) + ": " + message + (inInstance ? " (used by " + baseFile_ + ")" : Referrer(l)));
    const bool ownTree = l.file == l.treeFile && l.path.size() >= l.rootAt;
    mistakes.push_back({l.file, ownTree ? l.path.substr(l.rootAt) : l.path, FieldText(l), message});
  }
  // A parsed file, read once per load, reporting a failure at the current location.
  const Json* ReadCached(const std::string& name);
  const Json* TemplateJson(const std::string& name);
  GameObject* BuildNode(const Json& node, Transform* parent, const std::string& file, const std::string& parentPath,
                        const std::vector<Override>& ovs, size_t index);
  GameObject* BuildInstance(const Json& node, Transform* parent, const std::string& file,
                            const std::string& parentPath, const std::vector<Override>& ovs, size_t index);
  void ApplyHeader(GameObject& go, const Json& changes);
  bool CheckName(const Json& changes, std::string& name);
  void AddComponents(GameObject& go, const Json* list, const std::string& file, const std::vector<Override>& here);
  void BuildChildren(GameObject& go, const Json* list, const std::string& file, const std::string& path,
                     const std::vector<Override>& ovs);
  std::string OriginalName(const Json& node);
  // The files open at the current place, outermost first: "scenes/A.json > templates/B.json".
  std::string Chain() const;
  // Reports a passed limit, once, and stops the build: nothing more is built.
  void Stop(const std::string& message);
  // For an object renamed by overrides: its name as each enclosing file knows it.
  void RecordNames(GameObject& go, const std::string& ownName, const std::vector<Override>& here);
  // Builds a template that a reference names as a file, once per load.
  GameObject* StoredTemplate(const std::string& file, std::string& why);

  Scene* scene_ = nullptr;
  AssetCache cache_;
  References refs_;
  Location cur_;
  GameObject* owner_ = nullptr;
  std::vector<After> after_;
  std::unordered_map<std::string, GameObject*> templates_;
  std::vector<std::string> instanceStack_;
  std::string baseFile_;  // the scene (or stored template) file at the bottom of instanceStack_
  std::deque<bool> used_;  // override flags; a deque keeps their addresses
  int depth_ = 1;          // the level of the objects being built, across files; the roots' is 1
  int objects_ = 0;        // objects built so far, the stored templates' included
  bool stopped_ = false;   // a limit was passed: nothing more is built
  std::set<std::string> faulted_;  // fields (by Where) whose value was already reported
  bool inAfter_ = false;           // running the post-load checks
  const void* loadingObject_ = nullptr;  // the component whose fields are being loaded
  const void* checkedObject_ = nullptr;  // the component whose post-load check runs
  // For a component's fields set by an override: the file that set them, to
  // blame a post-load check's complaint about such a field on that file.
  std::map<const void*, std::map<std::string, std::string>> overriddenBy_;
};

}  // namespace engine::sceneload
