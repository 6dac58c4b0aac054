#include "engine/assets/SceneLoader.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/assets/JsonFile.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Layers.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Where a value is written, for messages.
struct Location {
  std::string file;
  std::string path;  // object path in the scene; "" outside objects
  std::vector<std::string> fields;
  std::string referrer;  // for asset files and stored templates: where they were asked for
  size_t rootAt = 0;     // where in `path` the tree of `treeFile` begins (a template's root in an instance)
  std::string treeFile;  // the file whose objects `path` walks; `file` differs while an override is read
};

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

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether a file name stays inside the assets folder: a scene must not read arbitrary files.
bool InsideAssets(const std::string& name) {
  fs::path p(name);
  if (name.empty() || !p.is_relative() || p.has_root_name()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

std::string OutsideAssetsMessage(const std::string& name) {
  return "the file name '" + name + "' must be relative to the assets folder and stay inside it";
}

// The one spelling of a file name that the caches key on, so that "./colors/Red.json"
// and "colors//Red.json" are the file "colors/Red.json", loaded once and shared.
// A name that leaves the folder is kept as written, to be refused as written.
std::string Canonical(const std::string& name) {
  return InsideAssets(name) ? fs::path(name).lexically_normal().generic_string() : name;
}

std::string PathOf(const GameObject& go) {
  std::string p = "/" + go.name;
  for (Transform* t = go.transform().parent(); t; t = t->parent()) p = "/" + t->gameObject().name + p;
  return p;
}

class Build final : public LoadContext {
 public:
  explicit Build(const std::string& assetsDir) : assetsDir_(assetsDir) {}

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
    deferred_.push_back({cur_, owner_, path, std::move(assign)});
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
  std::vector<std::string> FilesRead() const {
    std::vector<std::string> names;
    for (const auto& [name, parsed] : files_) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  struct Deferred {
    Location loc;
    GameObject* owner;
    std::string path;
    std::function<bool(GameObject&, std::string&)> assign;
  };
  struct After {
    Location loc;
    const void* object;  // the component checked, or nullptr
    std::function<void(LoadContext&)> fn;
  };

  static std::string FieldText(const Location& l) {
    std::string s;
    for (size_t i = 0; i < l.fields.size(); ++i) {
      if (i > 0 && l.fields[i][0] != '[') s += '.';
      s += l.fields[i];
    }
    return s;
  }
  static std::string Where(const Location& l) {
    std::string s = l.file;
    if (!l.path.empty()) s += ": " + l.path;
    if (!l.fields.empty()) s += ": field '" + FieldText(l) + "'";
    return s;
  }
  void Report(const Location& l, const std::string& message) {
    // A mistake inside a template instance is the template's; say which scene met it.
    const bool inInstance = l.referrer.empty() && !baseFile_.empty() && l.file != baseFile_;
    errors.push_back(Where(l) + ": " + message + (inInstance ? " (used by " + baseFile_ + ")" : Referrer(l)));
    const bool ownTree = l.file == l.treeFile && l.path.size() >= l.rootAt;
    mistakes.push_back({l.file, ownTree ? l.path.substr(l.rootAt) : l.path, FieldText(l), message});
  }
  static std::string Referrer(const Location& l) { return l.referrer.empty() ? "" : " (used by " + l.referrer + ")"; }
  static std::string WhereFull(const Location& l) { return Where(l) + Referrer(l); }

  struct ParsedFile {
    std::shared_ptr<Json> json;  // nullptr when unreadable
    std::string problem;
  };
  // A parsed file, read once per load; problem says why when it is null.
  const Json* Peek(const std::string& name, std::string& problem);
  // The same, reporting a failure at the current location.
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
  // The name of an object as the file `file` knows it.
  const std::string& NameIn(const GameObject& go, const std::string& file) const;
  GameObject* StoredTemplate(const std::string& file, std::string& why);
  GameObject* Resolve(const std::string& path, GameObject* owner, const std::string& file, std::string& why);
  GameObject* Child(GameObject* parent, const std::string& name, const std::string& file, std::string& why);  // null parent: the roots

  std::string assetsDir_;
  Scene* scene_ = nullptr;
  Location cur_;
  GameObject* owner_ = nullptr;
  std::vector<Deferred> deferred_;
  std::vector<After> after_;
  std::unordered_map<std::string, ParsedFile> files_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> assets_;
  std::set<std::pair<std::type_index, std::string>> loading_;
  std::unordered_map<std::string, GameObject*> templates_;
  GameObject* templateRoot_ = nullptr;
  std::vector<std::string> instanceStack_;
  std::string baseFile_;  // the scene (or stored template) file at the bottom of instanceStack_
  std::unordered_map<const GameObject*, std::vector<std::pair<std::string, std::string>>> names_;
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
  if (!InsideAssets(name)) {
    Error(OutsideAssetsMessage(name));
    return false;
  }
  fullPath = (fs::path(assetsDir_) / Canonical(name)).string();
  return true;
}

const Json* Build::Peek(const std::string& name, std::string& problem) {
  const std::string key = Canonical(name);
  auto it = files_.find(key);
  if (it == files_.end()) {
    ParsedFile f;
    if (!InsideAssets(name)) {
      f.problem = OutsideAssetsMessage(name);
    } else {
      auto json = std::make_shared<Json>();
      std::string why;
      switch (ReadJsonFile((fs::path(assetsDir_) / key).string(), *json, why)) {
        case JsonFileStatus::Ok: f.json = std::move(json); break;
        case JsonFileStatus::CannotOpen: f.problem = "cannot open the file '" + name + "': " + why; break;
        case JsonFileStatus::Malformed: f.problem = "bad JSON in '" + name + "': " + why; break;
      }
    }
    it = files_.emplace(key, std::move(f)).first;
  }
  problem = it->second.problem;
  return it->second.json.get();
}

const Json* Build::ReadCached(const std::string& name) {
  std::string problem;
  const Json* j = Peek(name, problem);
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
  auto key = std::make_pair(type, name);
  if (loading_.count(key)) {
    Error("the asset '" + name + "' refers to itself");
    return nullptr;
  }
  if (auto it = assets_.find(key); it != assets_.end()) return it->second;
  if (!TypeRegistry::HasAssetKind(type)) {
    Error("no asset kind is registered for " + TypeRegistry::NameOf(type));
    return nullptr;
  }
  loading_.insert(key);
  Location saved = cur_;
  GameObject* savedOwner = owner_;
  cur_ = Location{name, "", {}, WhereFull(saved)};
  owner_ = nullptr;
  size_t before = errors.size();
  std::shared_ptr<const void> a = TypeRegistry::LoadAssetUncached(type, name, *this);
  if (!a && errors.size() == before) Error("the " + TypeRegistry::NameOf(type) + " asset could not be loaded");
  cur_ = std::move(saved);
  owner_ = savedOwner;
  // The field that asked for it is refused with the asset: a check that finds it unset adds nothing.
  if (!a && !cur_.fields.empty()) faulted_.insert(Where(cur_));
  loading_.erase(key);
  assets_[key] = a;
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
    std::string savedFile = cur_.file;
    cur_.file = ov.file;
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
    cur_.file = savedFile;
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
      std::string savedFile = cur_.file;
      for (auto& [name, src] : last) {
        cur_.file = *src.second;
        if (*src.second != c.file) overriddenBy_[c.object][name] = *src.second;
        Json one = Json::object();
        one[name] = *src.first;
        LoadFields(*c.info, c.object, one, *this);
      }
      cur_.file = savedFile;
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
  auto& levels = names_[&go];
  for (const std::string& level : chain) {
    for (const Override& ov : here)
      if (ov.file == level) {
        auto n = ov.changes->find("name");
        if (n != ov.changes->end() && n->is_string() && !n->get_ref<const std::string&>().empty()) name = n->get<std::string>();
      }
    levels.emplace_back(level, name);
  }
}

const std::string& Build::NameIn(const GameObject& go, const std::string& file) const {
  auto it = names_.find(&go);
  if (it != names_.end())
    for (auto& [level, name] : it->second)
      if (level == file) return name;
  return go.name;
}

std::string Build::OriginalName(const Json& node) {
  if (!node.is_object()) return "";
  if (auto n = node.find("name"); n != node.end() && n->is_string()) return n->get<std::string>();
  if (auto t = node.find("template"); t != node.end() && t->is_string()) {
    // Mistakes in the template are reported where the instance is built.
    std::string problem;
    const Json* tj = Peek(t->get<std::string>(), problem);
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
      std::string savedFile = cur_.file;
      cur_.file = ov.file;
      Error("the override path '" + ov.path + "' is ambiguous: two children are named '" + head + "'");
      cur_.file = savedFile;
      *ov.used = true;
      continue;
    }
    if (hits.size() == 1) perChild[hits[0]].push_back({rest, ov.changes, ov.file, ov.used});
  }
  for (size_t i = 0; i < n; ++i) BuildNode((*list)[i], &go.transform(), file, path, perChild[i], i);
}

GameObject* Build::BuildNode(const Json& node, Transform* parent, const std::string& file,
                             const std::string& parentPath, const std::vector<Override>& ovs, size_t index) {
  Location saved = cur_;
  GameObject* savedOwner = owner_;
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
      cur_.file = ov.file;
      CheckName(*ov.changes, name);
    }
    cur_.file = file;
    go = scene_->CreateGameObject(name, parent);
    if (name != ownName) RecordNames(*go, ownName, here);
    std::string path = parentPath + "/" + name;
    cur_.path = path;
    // Mistakes are keyed below the root of the file's tree, which instances rename.
    if (saved.treeFile != file) cur_.rootAt = path.size();
    owner_ = go;
    ApplyHeader(*go, node);
    for (const Override& ov : here) {
      cur_.file = ov.file;
      ApplyHeader(*go, *ov.changes);
    }
    cur_.file = file;
    AddComponents(*go, node.contains("components") ? &node["components"] : nullptr, file, here);
    BuildChildren(*go, node.contains("children") ? &node["children"] : nullptr, file, path, ovs);
  }
  cur_ = std::move(saved);
  owner_ = savedOwner;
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
  if (!templateRoot_) {
    templateRoot_ = scene_->CreateGameObject(kTemplateRootName);
    templateRoot_->SetActive(false);
  }
  Location saved = cur_;
  GameObject* savedOwner = owner_;
  cur_ = Location{file, "", {}, WhereFull(saved)};
  size_t before = errors.size();
  const Json* tj = TemplateJson(file);
  GameObject* root = nullptr;
  if (tj) {
    std::string savedBase = std::exchange(baseFile_, file);
    instanceStack_.push_back(file);
    root = BuildNode((*tj)["object"], &templateRoot_->transform(), file, std::string("/") + kTemplateRootName, {}, 0);
    instanceStack_.pop_back();
    baseFile_ = savedBase;
  }
  cur_ = std::move(saved);
  owner_ = savedOwner;
  templates_[file] = root;
  if (!root) why = errors.size() > before ? "the template '" + file + "' could not be built" : "no such template";
  return root;
}

GameObject* Build::Child(GameObject* parent, const std::string& name, const std::string& file, std::string& why) {
  bool fromRoots = parent == nullptr;
  GameObject* found = nullptr;
  int count = 0;
  auto consider = [&](GameObject* g) {
    if (g != templateRoot_ && NameIn(*g, file) == name) {
      found = g;
      ++count;
    }
  };
  if (fromRoots)
    for (GameObject* r : scene_->roots()) consider(r);
  else
    for (Transform* c : parent->transform().children()) consider(&c->gameObject());
  std::string where = fromRoots ? "the scene" : PathOf(*parent);
  if (count == 0) {
    std::vector<std::string> names;
    auto collect = [&](GameObject* g) {
      if (g != templateRoot_) names.push_back(NameIn(*g, file));
    };
    if (fromRoots)
      for (GameObject* r : scene_->roots()) collect(r);
    else
      for (Transform* c : parent->transform().children()) collect(&c->gameObject());
    const std::string near = NearestName(name, names);
    why = where + " has no " + (fromRoots ? "root object" : "child") + " named '" + name + "'" +
          (near.empty() ? "" : "; did you mean '" + near + "'?");
  }
  else if (count > 1) why = where + " has " + std::to_string(count) + " " + (fromRoots ? "root objects" : "children") +
                            " named '" + name + "', so the path is ambiguous";
  return count == 1 ? found : nullptr;
}

GameObject* Build::Resolve(const std::string& path, GameObject* owner, const std::string& file, std::string& why) {
  if (EndsWith(path, ".json")) return StoredTemplate(path, why);
  // at == nullptr stands for the scene level, above the root objects.
  GameObject* at = owner;
  if (path[0] == '/') {
    at = nullptr;
  } else if (!owner) {
    why = "a relative path needs an object to start from; outside objects use \"/Root/...\"";
    return nullptr;
  }
  size_t pos = path[0] == '/' ? 1 : 0;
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
  if (!at) why = "the path names the scene itself, not an object";
  return at;
}

void Build::Finish() {
  // Resolving a template reference builds the template, which may defer more.
  for (size_t i = 0; i < deferred_.size(); ++i) {
    Deferred d = std::move(deferred_[i]);
    cur_ = d.loc;
    owner_ = d.owner;
    std::string why;
    GameObject* target = Resolve(d.path, d.owner, d.loc.file, why);
    if (!target) {
      Error("the reference '" + d.path + "' resolves to nothing: " + why);
      continue;
    }
    if (!d.assign(*target, why)) Error("the reference '" + d.path + "' names " + PathOf(*target) + ", which " + why);
  }
  deferred_.clear();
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
  cur_ = Location{file, "", {}, ""};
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
  cur_ = Location{file, "", {}, ""};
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
