#include "engine/assets/SceneLoader.h"

#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/assets/AssetCache.h"
#include "engine/assets/LoadLocation.h"
#include "engine/assets/References.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Diagnostics.h"
#include "engine/core/Layers.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace sceneload;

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

const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale", "components",
                                   "children"};
const char* const kInstanceKeys[] = {"template", "name",   "tag",       "layer",     "active",  "position",
                                     "rotation", "scale",  "fields",    "overrides", "components", "children"};
const char* const kOverrideKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale", "fields"};

template <size_t N>
bool Known(const std::string& key, const char* const (&keys)[N]) {
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

// " (did you mean ...? (known: ...))" for a key that is none of keys.
template <size_t N>
std::string SuggestKey(const std::string& key, const char* const (&keys)[N]) {
  return SuggestName(key, std::vector<std::string>(std::begin(keys), std::end(keys)));
}

class Build final : public LoadContext {
 public:
  explicit Build(const std::string& assetsDir)
      : cache_(assetsDir), refs_(scene_, [this](const std::string& file, std::string& why) {
          return StoredTemplate(file, why);
        }) {}

  std::vector<std::string> errors;
  std::vector<LoadMistake> mistakes;

  // ---- LoadContext
  void Error(const std::string& message) override {
    if (!cur_.fields.empty()) faulted_.insert(Where(cur_));
    Location blamed = cur_;
    if (inAfter_) {
      const std::string field = FieldNamedBy(message);
      if (!field.empty()) {
        // A field that an instance's override set is that file's mistake.
        auto byObject = overriddenBy_.find(checkedObject_);
        if (byObject != overriddenBy_.end()) {
          auto set = byObject->second.find(field.substr(0, field.find('[')));
          if (set != byObject->second.end()) blamed.file = set->second;
        }
        // A check after loading that finds a field unset says nothing new when
        // the field's own value was already refused (an unresolved reference).
        Location at = blamed;
        at.fields.push_back(field);
        if (faulted_.count(Where(at))) return;
      }
    }
    Report(blamed, message);
  }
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
  std::set<std::string> faulted_;  // fields (by Where) whose value was already reported
  bool inAfter_ = false;           // running the post-load checks
  const void* loadingObject_ = nullptr;  // the component whose fields are being loaded
  const void* checkedObject_ = nullptr;  // the component whose post-load check runs
  // For a component's fields set by an override: the file that set them, to
  // blame a post-load check's complaint about such a field on that file.
  std::map<const void*, std::map<std::string, std::string>> overriddenBy_;
};

// ---------------------------------------------------------------- files

bool Build::AssetPath(const std::string& name, std::string& fullPath) {
  if (cache_.FullPath(name, fullPath)) return true;
  Error(OutsideAssetsMessage(name));
  return false;
}

const Json* Build::ReadCached(const std::string& name) {
  std::string problem;
  const Json* j = cache_.Peek(name, problem);
  if (!j) Error(problem);
  return j;
}

static bool IsTemplate(const Json& j) {
  return j.is_object() && j.size() == 1 && j.contains("object") && j["object"].is_object();
}

const Json* Build::TemplateJson(const std::string& name) {
  const Json* j = ReadCached(name);
  if (!j) return nullptr;
  if (!IsTemplate(*j)) {
    Error("'" + name + "' is not a template file: a template is {\"object\": {...}}");
    return nullptr;
  }
  return j;
}

std::shared_ptr<const void> Build::LoadAsset(std::type_index type, const std::string& written) {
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
    PlaceScope place(cur_, owner_);
    cur_ = Location{name, "", {}, WhereFull(place.saved()), 0, ""};
    owner_ = nullptr;
    size_t before = errors.size();
    a = TypeRegistry::LoadAssetUncached(type, name, *this);
    if (!a && errors.size() == before) Error("the " + TypeRegistry::NameOf(type) + " asset could not be loaded");
  }
  // The field that asked for it is refused with the asset: a check that finds it unset adds nothing.
  if (!a && !cur_.fields.empty()) faulted_.insert(Where(cur_));
  cache_.EndAsset(type, name, a);
  return a;
}

// ---------------------------------------------------------------- objects

bool Build::CheckName(const Json& changes, std::string& name) {
  auto it = changes.find("name");
  if (it == changes.end()) return false;
  FieldScope s(*this, "name");
  if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
    Error("an object name is a non-empty string, got " + detail::JsonKind(*it));
    return false;
  }
  // Paths are names joined by '/', so a name may not hold one.
  if (it->get_ref<const std::string&>().find('/') != std::string::npos) {
    Error("an object name may not contain '/': " + it->dump());
    return false;
  }
  name = it->get<std::string>();
  return true;
}

void Build::ApplyHeader(GameObject& go, const Json& changes) {
  if (auto it = changes.find("tag"); it != changes.end()) {
    FieldScope s(*this, "tag");
    detail::LoadString(go.tag, *it, *this);
  }
  if (auto it = changes.find("layer"); it != changes.end()) {
    FieldScope s(*this, "layer");
    if (it->is_string()) {
      int l = Layers::NameToLayer(it->get<std::string>());
      if (l < 0) Error("no layer is named " + it->dump() + " in the project's layer file");
      else go.SetLayer(l);
    } else if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() < Layers::kCount) {
      go.SetLayer(it->get<int>());
    } else {
      Error("a layer is a number 0..31 or a layer name, got " + detail::JsonKind(*it));
    }
  }
  if (auto it = changes.find("active"); it != changes.end()) {
    FieldScope s(*this, "active");
    bool on = go.activeSelf();
    detail::LoadBool(on, *it, *this);
    go.SetActive(on);
  }
  Transform& t = go.transform();
  if (auto it = changes.find("position"); it != changes.end()) {
    FieldScope s(*this, "position");
    Vec3 v = t.localPosition();
    detail::LoadVec3(v, *it, *this);
    t.SetLocalPosition(v);
  }
  if (auto it = changes.find("rotation"); it != changes.end()) {
    FieldScope s(*this, "rotation");
    Vec3 v;
    size_t before = errors.size();
    detail::LoadVec3(v, *it, *this);
    if (errors.size() == before) t.SetLocalEulerAngles(v);
  }
  if (auto it = changes.find("scale"); it != changes.end()) {
    FieldScope s(*this, "scale");
    Vec3 v = t.localScale();
    detail::LoadVec3(v, *it, *this);
    t.SetLocalScale(v);
  }
}

void Build::AddComponents(GameObject& go, const Json* list, const std::string& file,
                          const std::vector<Override>& here) {
  std::vector<ComponentEntry> comps;
  if (list && !list->is_array()) {
    FieldScope s(*this, "components");
    Error("\"components\" is a list, got " + detail::JsonKind(*list));
    list = nullptr;
  }
  for (size_t i = 0; list && i < list->size(); ++i) {
    const Json& e = (*list)[i];
    FieldScope s(*this, "components[" + std::to_string(i) + "]");
    if (!e.is_object() || !e.contains("type") || !e["type"].is_string()) {
      Error("a component is {\"type\": \"Name\", \"fields\": {...}}, got " + detail::JsonKind(e));
      continue;
    }
    const std::string& typeName = e["type"].get_ref<const std::string&>();
    for (auto& [key, value] : e.items())
      if (key != "type" && key != "enabled" && key != "fields")
        Error("unknown key '" + key + "' of a component (it has \"type\", \"enabled\", \"fields\")");
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (typeName == "Transform") {
      Error("every object has its Transform already; set \"position\", \"rotation\" and \"scale\" on the object");
      continue;
    }
    if (!info) {
      std::vector<std::string> names;
      for (const TypeInfo* t : TypeRegistry::All())
        if (t->kind == TypeInfo::Kind::Component && t->create) names.push_back(t->name);
      // Only the nearest: the whole list is long, and deflect --list-types prints it.
      const std::string near = NearestName(typeName, names);
      Error("unknown component type '" + typeName + "'" + (near.empty() ? "" : "; did you mean '" + near + "'?"));
      continue;
    }
    if (info->kind != TypeInfo::Kind::Component) {
      Error("'" + typeName + "' is not a component type");
      continue;
    }
    if (!info->create) {
      Error("'" + typeName + "' is an abstract type; name one of its concrete types");
      continue;
    }
    Component* c = go.AddComponent(info->create());
    if (auto en = e.find("enabled"); en != e.end()) {
      FieldScope se(*this, "enabled");
      bool on = true;
      detail::LoadBool(on, *en, *this);
      c->SetEnabled(on);
    }
    const Json* fields = nullptr;
    if (auto f = e.find("fields"); f != e.end()) {
      if (f->is_object()) fields = &*f;
      else Error("\"fields\" is an object of field names to values, got " + detail::JsonKind(*f));
    }
    comps.push_back({info, info->cast(*c), fields, file, {}});
  }
  // Field overrides of an instance go to the object's first component of that type.
  for (const Override& ov : here) {
    auto f = ov.changes->find("fields");
    if (f == ov.changes->end()) continue;
    FileScope inFile(cur_, ov.file);
    FieldScope s(*this, "fields");
    if (!f->is_object()) {
      Error("\"fields\" of an override is an object of component type to fields, got " + detail::JsonKind(*f));
    } else {
      for (auto& [typeName, values] : f->items()) {
        FieldScope st(*this, typeName);
        ComponentEntry* target = nullptr;
        for (auto& c : comps)
          if (c.info->name == typeName) {
            target = &c;
            break;
          }
        if (!target) Error("the object has no " + typeName + " component to override");
        else if (!values.is_object()) Error("expected an object of field names to values, got " + detail::JsonKind(values));
        else target->overrides.emplace_back(&values, ov.file);
      }
    }
  }
  for (auto& c : comps) {
    FieldScope s(*this, c.info->name);
    if (c.overrides.empty()) {
      if (c.fields) LoadFields(*c.info, c.object, *c.fields, *this);
    } else {
      // Each field is loaded once, from the last place that sets it, so a
      // reference into a list is never left pointing at a replaced element.
      std::map<std::string, std::pair<const Json*, const std::string*>> last;
      if (c.fields)
        for (auto& [k, v] : c.fields->items()) last[k] = {&v, &c.file};
      for (auto& [values, ovFile] : c.overrides)
        for (auto& [k, v] : values->items()) last[k] = {&v, &ovFile};
      FileScope inFile(cur_, cur_.file);
      for (auto& [name, src] : last) {
        inFile.Switch(*src.second);
        if (*src.second != c.file) overriddenBy_[c.object][name] = *src.second;
        Json one = Json::object();
        one[name] = *src.first;
        LoadFields(*c.info, c.object, one, *this);
      }
    }
    loadingObject_ = c.object;
    ScheduleOnLoaded(*c.info, c.object, *this);
    loadingObject_ = nullptr;
  }
}

void Build::RecordNames(GameObject& go, const std::string& ownName, const std::vector<Override>& here) {
  // A reference written in a template names objects as that template does, so
  // renaming an object on an instance must not break the template's own
  // references. Files enclose each other innermost first along instanceStack_.
  std::vector<std::string> chain(instanceStack_.rbegin(), instanceStack_.rend());
  if (chain.empty() || chain.back() != baseFile_) chain.push_back(baseFile_);
  std::string name = ownName;
  std::vector<std::pair<std::string, std::string>> levels;
  for (const std::string& level : chain) {
    for (const Override& ov : here)
      if (ov.file == level) {
        auto n = ov.changes->find("name");
        if (n != ov.changes->end() && n->is_string() && !n->get_ref<const std::string&>().empty()) name = n->get<std::string>();
      }
    levels.emplace_back(level, name);
  }
  refs_.KnowAs(go, std::move(levels));
}

std::string Build::OriginalName(const Json& node) {
  if (!node.is_object()) return "";
  if (auto n = node.find("name"); n != node.end() && n->is_string()) return n->get<std::string>();
  if (auto t = node.find("template"); t != node.end() && t->is_string()) {
    // Mistakes in the template are reported where the instance is built.
    std::string problem;
    const Json* tj = cache_.Peek(t->get<std::string>(), problem);
    if (tj && IsTemplate(*tj)) return OriginalName((*tj)["object"]);
  }
  return "";
}

void Build::BuildChildren(GameObject& go, const Json* list, const std::string& file, const std::string& path,
                          const std::vector<Override>& ovs) {
  if (list && !list->is_array()) {
    FieldScope s(*this, "children");
    Error("\"children\" is a list of objects, got " + detail::JsonKind(*list));
    return;
  }
  size_t n = list ? list->size() : 0;
  std::vector<std::string> names(n);
  for (size_t i = 0; i < n; ++i) names[i] = OriginalName((*list)[i]);
  std::vector<std::vector<Override>> perChild(n);
  for (const Override& ov : ovs) {
    if (ov.path.empty()) continue;
    size_t slash = ov.path.find('/');
    std::string head = ov.path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : ov.path.substr(slash + 1);
    std::vector<size_t> hits;
    for (size_t i = 0; i < n; ++i)
      if (names[i] == head) hits.push_back(i);
    if (hits.size() > 1) {
      FileScope inFile(cur_, ov.file);
      Error("the override path '" + ov.path + "' is ambiguous: two children are named '" + head + "'");
      *ov.used = true;
      continue;
    }
    if (hits.size() == 1) perChild[hits[0]].push_back({rest, ov.changes, ov.file, ov.used});
  }
  for (size_t i = 0; i < n; ++i) BuildNode((*list)[i], &go.transform(), file, path, perChild[i], i);
}

GameObject* Build::BuildNode(const Json& node, Transform* parent, const std::string& file,
                             const std::string& parentPath, const std::vector<Override>& ovs, size_t index) {
  PlaceScope place(cur_, owner_);
  const Location& saved = place.saved();
  std::string written = node.is_object() && node.contains("name") && node["name"].is_string()
                            ? node["name"].get<std::string>()
                            : "#" + std::to_string(index);
  // A node of the same file continues its tree; the root of a template starts one.
  cur_ = Location{file, parentPath + "/" + written, {}, saved.referrer,
                  saved.treeFile == file ? saved.rootAt : parentPath.size(), file};
  GameObject* go = nullptr;
  if (!node.is_object()) {
    Error("an object is a JSON object, got " + detail::JsonKind(node));
  } else if (node.contains("template")) {
    go = BuildInstance(node, parent, file, parentPath, ovs, index);
  } else {
    for (auto& [key, value] : node.items())
      if (!Known(key, kObjectKeys)) Error("unknown key '" + key + "' of an object" + SuggestKey(key, kObjectKeys));
    std::vector<Override> here;
    for (const Override& ov : ovs)
      if (ov.path.empty()) {
        here.push_back(ov);
        *ov.used = true;
      }
    std::string name;
    if (!CheckName(node, name)) {
      if (!node.contains("name")) Error("the object has no \"name\"");
      name = "#" + std::to_string(index);
    }
    const std::string ownName = name;
    for (const Override& ov : here) {
      FileScope inFile(cur_, ov.file);
      CheckName(*ov.changes, name);
    }
    go = scene_->CreateGameObject(name, parent);
    if (name != ownName) RecordNames(*go, ownName, here);
    std::string path = parentPath + "/" + name;
    cur_.path = path;
    // Mistakes are keyed below the root of the file's tree, which instances rename.
    if (saved.treeFile != file) cur_.rootAt = path.size();
    owner_ = go;
    ApplyHeader(*go, node);
    for (const Override& ov : here) {
      FileScope inFile(cur_, ov.file);
      ApplyHeader(*go, *ov.changes);
    }
    AddComponents(*go, node.contains("components") ? &node["components"] : nullptr, file, here);
    BuildChildren(*go, node.contains("children") ? &node["children"] : nullptr, file, path, ovs);
  }
  return go;
}

GameObject* Build::BuildInstance(const Json& node, Transform* parent, const std::string& file,
                                 const std::string& parentPath, const std::vector<Override>& ovs, size_t index) {
  for (auto& [key, value] : node.items())
    if (!Known(key, kInstanceKeys)) Error("unknown key '" + key + "' of a template instance" + SuggestKey(key, kInstanceKeys));
  const Json& t = node["template"];
  if (!t.is_string()) {
    FieldScope s(*this, "template");
    Error("\"template\" names a template file, got " + detail::JsonKind(t));
    return nullptr;
  }
  const std::string tfile = Canonical(t.get<std::string>());
  for (const std::string& open : instanceStack_)
    if (open == tfile) {
      Error("the template '" + tfile + "' contains an instance of itself");
      return nullptr;
    }
  const Json* tj = nullptr;
  {
    FieldScope s(*this, "template");
    tj = TemplateJson(tfile);
  }
  if (!tj) return nullptr;
  // The instance's own keys override the template's root; its "overrides" reach
  // deeper objects. Closer overrides come first so that outer ones win.
  std::vector<Override> list;
  used_.push_back(true);
  list.push_back({"", &node, file, &used_.back()});
  std::vector<std::pair<std::string, bool*>> mine;
  if (auto o = node.find("overrides"); o != node.end()) {
    FieldScope s(*this, "overrides");
    if (!o->is_object()) {
      Error("\"overrides\" is an object of object paths (inside the template) to changes, got " +
            detail::JsonKind(*o));
    } else {
      for (auto& [path, changes] : o->items()) {
        FieldScope sp(*this, path);
        if (!changes.is_object()) {
          Error("an override is an object of changes, got " + detail::JsonKind(changes));
          continue;
        }
        if (!path.empty() && path[0] == '/') {
          Error("override paths are relative to the instance, without a leading '/'");
          continue;
        }
        for (auto& [key, value] : changes.items())
          if (!Known(key, kOverrideKeys)) Error("unknown key '" + key + "' of an override" + SuggestKey(key, kOverrideKeys));
        used_.push_back(false);
        list.push_back({path, &changes, file, &used_.back()});
        mine.emplace_back(path, &used_.back());
      }
    }
  }
  for (const Override& ov : ovs) list.push_back(ov);
  instanceStack_.push_back(tfile);
  GameObject* go = BuildNode((*tj)["object"], parent, tfile, parentPath, list, index);
  instanceStack_.pop_back();
  if (!go) return nullptr;
  std::string path = parentPath + "/" + go->name;
  cur_.path = path;
  for (auto& [p, used] : mine)
    if (!*used) Error("the override '" + p + "' matches no object of the template '" + tfile + "'");
  // Extra components and children added by the instance.
  GameObject* savedOwner = owner_;
  owner_ = go;
  AddComponents(*go, node.contains("components") ? &node["components"] : nullptr, file, {});
  BuildChildren(*go, node.contains("children") ? &node["children"] : nullptr, file, path, {});
  owner_ = savedOwner;
  return go;
}

// ---------------------------------------------------------------- references

GameObject* Build::StoredTemplate(const std::string& written, std::string& why) {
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
      std::string savedBase = std::exchange(baseFile_, file);
      instanceStack_.push_back(file);
      root = BuildNode((*tj)["object"], &templateRoot.transform(), file, std::string("/") + kTemplateRootName, {}, 0);
      instanceStack_.pop_back();
      baseFile_ = savedBase;
    }
  }
  templates_[file] = root;
  if (!root) why = errors.size() > before ? "the template '" + file + "' could not be built" : "no such template";
  return root;
}

void Build::Finish() {
  refs_.ResolveAll(
      [this](const DeferredReference& d) {
        cur_ = d.loc;
        owner_ = d.owner;
      },
      [this](const std::string& message) { Error(message); });
  inAfter_ = true;
  for (size_t i = 0; i < after_.size(); ++i) {
    After a = std::move(after_[i]);
    cur_ = a.loc;
    checkedObject_ = a.object;
    a.fn(*this);
  }
  inAfter_ = false;
  after_.clear();
  cur_ = Location{};
}

std::unique_ptr<Scene> Build::BuildScene(const std::string& written, int buildIndex) {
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
  std::string name = fs::path(file).stem().string();
  if (auto n = j->find("name"); n != j->end()) {
    FieldScope s(*this, "name");
    detail::LoadString(name, *n, *this);
  }
  auto scene = std::make_unique<Scene>(name, buildIndex);
  scene_ = scene.get();
  const Json& objects = (*j)["objects"];
  if (!objects.is_array()) {
    FieldScope s(*this, "objects");
    Error("\"objects\" is a list of objects, got " + detail::JsonKind(objects));
  } else {
    for (size_t i = 0; i < objects.size(); ++i) BuildNode(objects[i], nullptr, file, "", {}, i);
  }
  Finish();
  return scene;
}

std::unique_ptr<Scene> Build::BuildTemplateAlone(const std::string& written) {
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
  Finish();
  return scene;
}

}  // namespace

SceneLoader::SceneLoader(std::string assetsDir) : assetsDir_(std::move(assetsDir)) { RegisterCoreTypes(); }

SceneLoadResult SceneLoader::Load(const std::string& file, int buildIndex) const {
  SceneLoadResult r;
  Build b(assetsDir_);
  std::unique_ptr<Scene> scene = b.BuildScene(file, buildIndex);
  r.errors = std::move(b.errors);
  r.mistakes = std::move(b.mistakes);
  r.files = b.FilesRead();
  if (r.errors.empty()) r.scene = std::move(scene);
  return r;
}

SceneLoadResult SceneLoader::CheckTemplateParts(const std::string& file) const {
  SceneLoadResult r;
  Build b(assetsDir_);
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
