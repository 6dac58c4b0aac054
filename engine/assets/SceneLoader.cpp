/*
 * Runs one load from file to finished scene and gathers its mistakes on the way. SceneLoader makes
 * a fresh SceneBuild for each call; that reads the file, builds the objects, then has Finish
 * resolve the references and run the post-load checks. cur_ ties these steps together: it holds
 * the place being worked on, and Error reports there, so it must be set before anything that can
 * fail. Mistakes are recorded rather than thrown, and where the rest can still be built the work
 * goes on, so one load can show many of them.
 */
#include "engine/assets/SceneLoader.h"

#include <filesystem>
#include <utility>

#include "engine/assets/SceneBuild.h"

namespace engine {
namespace sceneload {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- mistakes

void SceneBuild::Error(const std::string& message) {
  // Remembered so that a post-load check of the same field can stay silent, see FieldError.
  if (!cur_.fields.empty()) faulted_.insert(Where(cur_));
  Report(cur_, message);
}

// Outside the post-load checks, field is not used and cur_ alone gives the place. During them, the
// mistake may move to the file whose override set the field, or be dropped as already reported.
void SceneBuild::FieldError(const std::string& field, const std::string& message) {
  if (!inAfter_) return Error(message);
  if (!cur_.fields.empty()) faulted_.insert(Where(cur_));
  Location blamed = cur_;
  // A field that an instance's override set is that file's mistake.
  auto byObject = overriddenBy_.find(checkedObject_);
  if (byObject != overriddenBy_.end()) {
    // Overrides are looked up by the plain field name: "points[2]" becomes "points". Without a
    // bracket, find gives npos and substr keeps the whole name.
    auto set = byObject->second.find(field.substr(0, field.find('[')));
    if (set != byObject->second.end()) blamed.file = set->second;
  }
  // A check after loading that finds a field unset says nothing new when the field's own value
  // was already refused (an unresolved reference).
  Location at = blamed;
  // The field goes on a copy, since faulted_ is keyed by places that include it, while Report is
  // given blamed without it.
  at.fields.push_back(field);
  if (faulted_.count(Where(at))) return;
  Report(blamed, message);
}

// ---------------------------------------------------------------- files

bool SceneBuild::AssetPath(const std::string& name, std::string& fullPath) {
  if (cache_.FullPath(name, fullPath)) return true;
  Error(OutsideAssetsMessage(name));
  return false;
}

// Every failing call reports at cur_, so two places that ask for the same bad file give two
// mistakes.
const Json* SceneBuild::ReadCached(const std::string& name) {
  std::string problem;
  const Json* j = cache_.Peek(name, problem);
  if (!j) Error(problem);
  return j;
}

const Json* SceneBuild::TemplateJson(const std::string& name) {
  const Json* j = ReadCached(name);
  if (!j) return nullptr;
  if (!IsTemplate(*j)) {
    Error("'" + name + "' is not a template file: a template is {\"object\": {...}}");
    return nullptr;
  }
  return j;
}

// Works on the canonical name, so different spellings that reduce to one name share one asset. The
// Loading test catches cycles: if A needs B and B needs A, the second request for A is refused
// here instead of recursing without end.
std::shared_ptr<const void> SceneBuild::LoadAsset(std::type_index type, const std::string& written) {
  const std::string name = Canonical(written);
  if (cache_.Loading(type, name)) {
    Error("the asset '" + name + "' refers to itself");
    return nullptr;
  }
  if (const auto* known = cache_.FindAsset(type, name)) return *known;
  if (!TypeRegistry::HasAssetKind(type)) {
    Error("no asset kind is registered for " + TypeRegistry::NameOf(type));
    return nullptr;
  }
  cache_.BeginAsset(type, name);
  std::shared_ptr<const void> a;
  {
    // The asset loads at a place of its own, which carries along where it was asked for. The block
    // ends before faulted_ is touched below, because that line needs the asking field's place
    // again.
    PlaceScope place(cur_, owner_);
    cur_ = Location{name, "", {}, WhereFull(place.saved()), 0, ""};
    // With no owner, a relative object path inside an asset is refused by References::Resolve.
    owner_ = nullptr;
    size_t before = errors.size();
    a = TypeRegistry::LoadAssetUncached(type, name, *this);
    // The general message is only for a loader that failed without reporting anything itself.
    if (!a && errors.size() == before) Error("the " + TypeRegistry::NameOf(type) + " asset could not be loaded");
  }
  // The field that asked for it is refused with the asset: a check that finds it unset adds nothing.
  if (!a && !cur_.fields.empty()) faulted_.insert(Where(cur_));
  // Runs for a failed asset too, to close what BeginAsset opened.
  cache_.EndAsset(type, name, a);
  return a;
}

// ---------------------------------------------------------------- references

GameObject* SceneBuild::StoredTemplate(const std::string& written, std::string& why) {
  // Two references to "Crate.json" share one built object. A failure is remembered as nullptr, so
  // it is not built again, but each further reference still gets a why to report.
  const std::string file = Canonical(written);
  if (auto it = templates_.find(file); it != templates_.end()) {
    if (!it->second) why = "the template '" + file + "' could not be built";
    return it->second;
  }
  GameObject& templateRoot = refs_.TemplateRoot();
  size_t before = errors.size();
  GameObject* root = nullptr;
  {
    PlaceScope place(cur_, owner_);
    cur_ = Location{file, "", {}, WhereFull(place.saved()), 0, ""};
    if (const Json* tj = TemplateJson(file)) {
      // Report compares a mistake's file with baseFile_, so this template stands in as the base
      // while it is built and the former one is put back afterwards.
      std::string savedBase = std::exchange(baseFile_, file);
      instanceStack_.push_back(file);
      root = BuildNode((*tj)["object"], &templateRoot.transform(), file, std::string("/") + kTemplateRootName, {}, 0);
      instanceStack_.pop_back();
      baseFile_ = savedBase;
    }
  }
  // References found during the build only wait in the queue, so a template that names its own
  // file finds this entry when its turn comes.
  templates_[file] = root;
  if (!root) why = errors.size() > before ? "the template '" + file + "' could not be built" : "no such template";
  return root;
}

// References go first because the callbacks may rely on resolved fields. inAfter_ is raised only
// around the callbacks, which is what switches FieldError to its post-load rules.
void SceneBuild::Finish() {
  refs_.ResolveAll(
      [this](const DeferredReference& d) {
        cur_ = d.loc;
        owner_ = d.owner;
      },
      [this](const std::string& message) { Error(message); });
  inAfter_ = true;
  for (size_t i = 0; i < after_.size(); ++i) {
    // Taken by index and moved out, since a callback may call AfterReferences and grow after_;
    // callbacks added that way run in this same loop.
    After a = std::move(after_[i]);
    cur_ = a.loc;
    checkedObject_ = a.object;
    a.fn(*this);
  }
  inAfter_ = false;
  after_.clear();
  cur_ = Location{};
}

std::unique_ptr<Scene> SceneBuild::BuildScene(const std::string& written, int buildIndex) {
  const std::string file = Canonical(written);
  cur_ = Location{file, "", {}, "", 0, ""};
  baseFile_ = file;
  const Json* j = ReadCached(file);
  if (!j) return nullptr;
  if (!j->is_object() || !j->contains("objects")) {
    Error("a scene file is {\"name\": \"...\", \"objects\": [...]}" +
          std::string(j->is_object() && j->contains("object") ? " (this looks like a template file)" : ""));
    return nullptr;
  }
  for (auto& [key, value] : j->items())
    if (key != "name" && key != "objects") Error("unknown key '" + key + "' of a scene file");
  // The default when the file gives no name: "scenes/Level1.json" becomes "Level1".
  std::string name = fs::path(file).stem().string();
  if (auto n = j->find("name"); n != j->end()) {
    FieldScope s(*this, "name");
    detail::LoadString(name, *n, *this);
  }
  auto scene = std::make_unique<Scene>(name, buildIndex);
  // refs_ holds a reference to this pointer, not a copy, so setting it here also gives References
  // its scene. It must happen before any object is built.
  scene_ = scene.get();
  const Json& objects = (*j)["objects"];
  if (!objects.is_array()) {
    FieldScope s(*this, "objects");
    Error("\"objects\" is a list of objects, got " + detail::JsonKind(objects));
  } else {
    for (size_t i = 0; i < objects.size(); ++i) BuildNode(objects[i], nullptr, file, "", {}, i);
  }
  // Past a limit the tree is cut short: its references and checks would only add noise.
  if (!stopped_) Finish();
  return scene;
}

// Unlike BuildScene, this returns a scene even when the file cannot be read, so only errors tells
// whether the template is good.
std::unique_ptr<Scene> SceneBuild::BuildTemplateAlone(const std::string& written) {
  const std::string file = Canonical(written);
  cur_ = Location{file, "", {}, "", 0, ""};
  baseFile_ = file;
  auto scene = std::make_unique<Scene>(fs::path(file).stem().string());
  scene_ = scene.get();
  if (const Json* tj = TemplateJson(file)) {
    instanceStack_.push_back(file);
    BuildNode((*tj)["object"], nullptr, file, "", {}, 0);
    instanceStack_.pop_back();
  }
  if (!stopped_) Finish();
  return scene;
}

}  // namespace sceneload

SceneLoader::SceneLoader(std::string assetsDir) : assetsDir_(std::move(assetsDir)) { RegisterCoreTypes(); }

using sceneload::SceneBuild;

SceneLoadResult SceneLoader::Load(const std::string& file, int buildIndex) const {
  SceneLoadResult r;
  SceneBuild b(assetsDir_);
  std::unique_ptr<Scene> scene = b.BuildScene(file, buildIndex);
  r.errors = std::move(b.errors);
  r.mistakes = std::move(b.mistakes);
  r.files = b.FilesRead();
  // Tests r.errors, because b.errors has already been moved from. With any mistake the scene is
  // destroyed on return.
  if (r.errors.empty()) r.scene = std::move(scene);
  return r;
}

// The scratch scene is dropped here and r.scene stays nullptr even without mistakes, so callers
// must judge by errors.
SceneLoadResult SceneLoader::CheckTemplateParts(const std::string& file) const {
  SceneLoadResult r;
  SceneBuild b(assetsDir_);
  std::unique_ptr<Scene> scene = b.BuildTemplateAlone(file);
  r.errors = std::move(b.errors);
  r.mistakes = std::move(b.mistakes);
  r.files = b.FilesRead();
  return r;
}

std::vector<std::string> SceneLoader::CheckTemplate(const std::string& file) const {
  return CheckTemplateParts(file).errors;
}

}  // namespace engine
