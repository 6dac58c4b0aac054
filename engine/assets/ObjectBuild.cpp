// Building objects from a file's JSON: plain objects, template instances and
// the overrides an instance writes on its template's objects.
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/NameSuggestion.h"
#include "engine/assets/SceneBuild.h"
#include "engine/core/Layers.h"

namespace engine::sceneload {
namespace {

// Keys of a plain object. BuildNode reports a key outside this list and still builds the object,
// so a new key has to be added here as well as where it is read.
const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale", "components",
                                   "children"};
// The header keys appear here too because BuildInstance hands the whole node on as an override of
// the template's root. "fields" travels the same way and maps a component type to its field
// values, unlike the "fields" of a component entry.
const char* const kInstanceKeys[] = {"template", "name",   "tag",       "layer",     "active",  "position",
                                     "rotation", "scale",  "fields",    "overrides", "components", "children"};
// "components" and "children" are absent because an override changes objects that the template
// already has. Additions are written on the instance and land on its root.
const char* const kOverrideKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale", "fields"};

// N is deduced from the array, so the key lists need no count or end marker. The match is exact,
// including case.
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

}  // namespace

// ---------------------------------------------------------------- objects

bool SceneBuild::CheckName(const Json& changes, std::string& name) {
  // True means that name was replaced. A missing or refused name leaves it as it was, which lets
  // BuildNode try one override after another and keep the last good name. A missing key is not
  // reported here, since an override need not rename anything.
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

// Touches only the keys present in changes. BuildNode relies on this when it calls the method
// first with the object's own node and then with each override in turn: a later call replaces what
// it names and keeps the rest.
void SceneBuild::ApplyHeader(GameObject& go, const Json& changes) {
  if (auto it = changes.find("tag"); it != changes.end()) {
    FieldScope s(*this, "tag");
    detail::LoadString(go.tag, *it, *this);
  }
  if (auto it = changes.find("layer"); it != changes.end()) {
    FieldScope s(*this, "layer");
    if (it->is_string()) {
      // A negative result means that no layer has this name, and the object then keeps the layer
      // it had.
      int l = Layers::NameToLayer(it->get<std::string>());
      if (l < 0) Error("no layer is named " + it->dump() + " in the project's layer file");
      else go.SetLayer(l);
    } else if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() < Layers::kCount) {
      // The range was checked as long long before this narrowing to int, so a huge number is
      // refused rather than wrapped into a valid layer.
      go.SetLayer(it->get<int>());
    } else {
      Error("a layer is a number 0..31 or a layer name, got " + detail::JsonKind(*it));
    }
  }
  if (auto it = changes.find("active"); it != changes.end()) {
    FieldScope s(*this, "active");
    // Loading starts from the current state, and so do position and scale below, so what is
    // written back is the object's own value wherever the loader leaves it unchanged.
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
    // Unlike position and scale, v does not start from the object's current rotation. Comparing
    // the error count before and after keeps a refused value from overwriting that rotation.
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

// Works in three passes: create the components, hand each override to its component, then load
// fields. Nothing is loaded until the overrides are known, and all components of this list exist
// before the first field is read.
void SceneBuild::AddComponents(GameObject& go, const Json* list, const std::string& file,
                          const std::vector<Override>& here) {
  std::vector<ComponentEntry> comps;
  if (list && !list->is_array()) {
    FieldScope s(*this, "components");
    Error("\"components\" is a list, got " + detail::JsonKind(*list));
    // With the list dropped the loop below is skipped, but the overrides are still examined, so
    // mistakes in them are reported in the same load.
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
    // Tested before the lookup result is used, so a Transform entry gets this advice whatever the
    // registry holds for that name.
    if (typeName == "Transform") {
      Error("every object has its Transform already; set \"position\", \"rotation\" and \"scale\" on the object");
      continue;
    }
    if (!info) {
      std::vector<std::string> names;
      // Abstract types have no create function and are left out, so a suggestion is a type that
      // can really be written here.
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
    // The entry keeps the file it was written in. The last pass compares it with the file of each
    // winning value to tell an overridden field from an original one.
    comps.push_back({info, info->cast(*c), fields, file, {}});
  }
  // Field overrides of an instance go to the object's first component of that type.
  std::unordered_map<std::string, ComponentEntry*> firstOfType;
  // firstOfType holds pointers into comps, so comps must not grow from here on. Both lookups are
  // filled when first needed, which costs nothing for objects without field overrides.
  std::vector<std::string> has;
  for (const Override& ov : here) {
    auto f = ov.changes->find("fields");
    if (f == ov.changes->end()) continue;
    // The override may come from another file than the component, so mistakes found in it are
    // reported against the file that wrote it.
    FileScope inFile(cur_, ov.file);
    FieldScope s(*this, "fields");
    if (!f->is_object()) {
      Error("\"fields\" of an override is an object of component type to fields, got " + detail::JsonKind(*f));
    } else {
      // The first component of each type, found once for every type an override names.
      if (firstOfType.empty())
        for (auto& c : comps) firstOfType.try_emplace(c.info->name, &c);
      // try_emplace kept the earliest entry of each type. With two components of one type on the
      // object, the override reaches the first and the second keeps its own fields.
      for (auto& [typeName, values] : f->items()) {
        FieldScope st(*this, typeName);
        auto found = firstOfType.find(typeName);
        ComponentEntry* target = found == firstOfType.end() ? nullptr : found->second;
        if (!target) {
          // The object's types, each once, in the order of its components: a short list.
          if (has.empty())
            for (auto& c : comps)
              if (firstOfType[c.info->name] == &c) has.push_back(c.info->name);
          Error("the object has no " + typeName + " component to override" +
                (has.empty() ? std::string(" (it has no components)") : SuggestName(typeName, has)));
        }
        else if (!values.is_object()) Error("expected an object of field names to values, got " + detail::JsonKind(values));
        else target->overrides.emplace_back(&values, ov.file);
      }
    }
  }
  for (auto& c : comps) {
    FieldScope s(*this, c.info->name);
    // Without overrides the fields load together from the JSON as written. With them, each field's
    // final source has to be settled first.
    if (c.overrides.empty()) {
      if (c.fields) LoadFields(*c.info, c.object, *c.fields, *this);
    } else {
      // Each field is loaded once, from the last place that sets it, so a
      // reference into a list is never left pointing at a replaced element.
      std::map<std::string, std::pair<const Json*, const std::string*>> last;
      if (c.fields)
        for (auto& [k, v] : c.fields->items()) last[k] = {&v, &c.file};
      // Overrides are stored from the innermost file to the outermost, so plain assignment lets
      // the outermost win. If the component says speed 1, an inner instance 2 and the scene 3,
      // last["speed"] ends as 3 with the scene's file.
      for (auto& [values, ovFile] : c.overrides)
        for (auto& [k, v] : values->items()) last[k] = {&v, &ovFile};
      // Opened with the current file, so nothing changes yet. Switch then moves to each field's
      // source, and the scope restores the file once after the loop.
      FileScope inFile(cur_, cur_.file);
      for (auto& [name, src] : last) {
        inFile.Switch(*src.second);
        // Recorded only when the winning value comes from another file than the component itself.
        if (*src.second != c.file) overriddenBy_[c.object][name] = *src.second;
        // LoadFields takes an object of fields, so each value is wrapped alone, which lets
        // neighbouring fields be reported against different files.
        Json one = Json::object();
        one[name] = *src.first;
        LoadFields(*c.info, c.object, one, *this);
      }
    }
    // Set for the scheduling call alone and cleared straight after, so it does not still point at
    // this component while something else loads.
    loadingObject_ = c.object;
    ScheduleOnLoaded(*c.info, c.object, *this);
    loadingObject_ = nullptr;
  }
}

// Lists the object's name as each enclosing file knows it. Say scene.json holds an instance of
// b.json, which holds one of a.json with the object "Gun". If b.json renames it "Cannon" and
// scene.json "Turret", the levels are (a.json, Gun), (b.json, Cannon), (scene.json, Turret). A
// file that renames nothing repeats the name of the level inside it.
void SceneBuild::RecordNames(GameObject& go, const std::string& ownName, const std::vector<Override>& here) {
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

// Gives the name as the files write it, before any override. BuildChildren matches override paths
// against it, so a path "Gun/Barrel" still finds its object when another override renames Gun.
std::string SceneBuild::OriginalName(const Json& node) {
  // An instance without a name of its own has its template's root's, which may be an instance
  // again. The chain is followed no further than instances may nest, so a loop of templates
  // ends here; it is reported where the instance is built, as are other mistakes in it.
  const Json* n = &node;
  for (int hops = 0; hops <= kMaxTemplateNesting && n->is_object(); ++hops) {
    if (auto name = n->find("name"); name != n->end() && name->is_string()) return name->get<std::string>();
    auto t = n->find("template");
    if (t == n->end() || !t->is_string()) break;
    std::string problem;
    const Json* tj = cache_.Peek(t->get<std::string>(), problem);
    if (!tj || !IsTemplate(*tj)) break;
    n = &(*tj)["object"];
  }
  return "";
}

// Reads from the outermost file inwards, for example "scene.json > b.json > a.json".
std::string SceneBuild::Chain() const {
  std::string chain = baseFile_;
  // A template built alone opens with itself.
  const size_t from = !instanceStack_.empty() && instanceStack_.front() == baseFile_ ? 1 : 0;
  for (size_t i = from; i < instanceStack_.size(); ++i) chain += " > " + instanceStack_[i];
  return chain;
}

// For limits that end the whole load, where Error lets it continue. BuildNode returns at once when
// stopped_ is set, so the recursion unwinds, and the first limit reached is the one reported.
void SceneBuild::Stop(const std::string& message) {
  if (stopped_) return;
  Error(message);
  stopped_ = true;
}

void SceneBuild::BuildChildren(GameObject& go, const Json* list, const std::string& file, const std::string& path,
                          const std::vector<Override>& ovs) {
  if (list && !list->is_array()) {
    FieldScope s(*this, "children");
    Error("\"children\" is a list of objects, got " + detail::JsonKind(*list));
    return;
  }
  // With no children the overrides are left unmarked, and the instance that wrote them reports
  // that they match nothing.
  size_t n = list ? list->size() : 0;
  if (n == 0) return;
  // depth_ runs on through template instances, because their trees are built inside this
  // recursion. The limit therefore covers the assembled tree and not each file alone.
  if (depth_ + 1 > kMaxObjectDepth) {
    Stop("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels, across the files " + Chain());
    return;
  }
  // The destructor undoes the count, so each way out of the method leaves depth_ as it was found.
  struct Deeper {
    int& depth;
    explicit Deeper(int& d) : depth(++d) {}
    ~Deeper() { --depth; }
  } deeper(depth_);
  std::vector<std::vector<Override>> perChild(n);
  // The children by name, so that matching many overrides against many children costs one
  // look each.
  std::unordered_map<std::string, std::vector<size_t>> byName;
  if (!ovs.empty())
    for (size_t i = 0; i < n; ++i) byName[OriginalName((*list)[i])].push_back(i);
  for (const Override& ov : ovs) {
    if (ov.path.empty()) continue;
    // Each level strips one name. "Arm/Hand" goes to the child Arm as "Hand"; one level down it
    // reaches Hand as "", and an empty path means that the changes apply to that object.
    size_t slash = ov.path.find('/');
    std::string head = ov.path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : ov.path.substr(slash + 1);
    auto found = byName.find(head);
    const std::vector<size_t> none;
    const std::vector<size_t>& hits = found == byName.end() ? none : found->second;
    if (hits.size() > 1) {
      FileScope inFile(cur_, ov.file);
      // Marked as used although it is dropped, or BuildInstance would report a second time that
      // the path matches no object.
      Error("the override path '" + ov.path + "' is ambiguous: two children are named '" + head + "'");
      *ov.used = true;
      continue;
    }
    // The used pointer is passed along with the shortened path, so a match deep in the tree is
    // seen by the instance that owns the override. Appending in order keeps outer overrides after
    // inner ones.
    if (hits.size() == 1) perChild[hits[0]].push_back({rest, ov.changes, ov.file, ov.used});
  }
  for (size_t i = 0; i < n; ++i) BuildNode((*list)[i], &go.transform(), file, path, perChild[i], i);
}

// Builds one node and the tree below it. An instance goes through BuildInstance, which calls back
// here with the template's root, so overrides take effect on plain objects only. Returns nullptr
// when nothing was built.
GameObject* SceneBuild::BuildNode(const Json& node, Transform* parent, const std::string& file,
                             const std::string& parentPath, const std::vector<Override>& ovs, size_t index) {
  if (stopped_) return nullptr;
  PlaceScope place(cur_, owner_);
  const Location& saved = place.saved();
  // Messages need a label before the name is checked, so a node without a string name is shown by
  // its index, such as "#2".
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
    // Overrides with an empty path end at this object. The others stay in ovs, and BuildChildren
    // passes them further down.
    for (const Override& ov : ovs)
      if (ov.path.empty()) {
        here.push_back(ov);
        *ov.used = true;
      }
    std::string name;
    if (!CheckName(node, name)) {
      // CheckName has reported a bad name already, so only a missing one is reported here. The
      // placeholder name lets the build go on and find further mistakes.
      if (!node.contains("name")) Error("the object has no \"name\"");
      name = "#" + std::to_string(index);
    }
    const std::string ownName = name;
    for (const Override& ov : here) {
      FileScope inFile(cur_, ov.file);
      CheckName(*ov.changes, name);
    }
    // Tested before the object is created, so the scene does not exceed the limit.
    if (objects_ + 1 > kMaxSceneObjects) {
      Stop("the load makes more than " + std::to_string(kMaxSceneObjects) + " objects, at " + Chain() +
           (instanceStack_.empty() ? "" : " (templates that hold several instances of the next multiply)"));
      return nullptr;
    }
    ++objects_;
    go = scene_->CreateGameObject(name, parent);
    // An object that kept its own name is known by it in every file and needs no record.
    if (name != ownName) RecordNames(*go, ownName, here);
    std::string path = parentPath + "/" + name;
    // The path now uses the final name. If the root of a template lands at "/Base/Gun", rootAt
    // becomes 9, so its child "/Base/Gun/Barrel" is "/Barrel" within the template.
    cur_.path = path;
    // Mistakes are keyed below the root of the file's tree, which instances rename.
    if (saved.treeFile != file) cur_.rootAt = path.size();
    owner_ = go;
    // The object's own header comes first and the overrides follow in list order, so the outermost
    // file has the last word on each key.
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

// Turns the instance into a list of overrides, builds the template's root with it, then adds the
// instance's own components and children. Returns nullptr when the template cannot be built.
GameObject* SceneBuild::BuildInstance(const Json& node, Transform* parent, const std::string& file,
                                 const std::string& parentPath, const std::vector<Override>& ovs, size_t index) {
  for (auto& [key, value] : node.items())
    if (!Known(key, kInstanceKeys)) Error("unknown key '" + key + "' of a template instance" + SuggestKey(key, kInstanceKeys));
  const Json& t = node["template"];
  if (!t.is_string()) {
    FieldScope s(*this, "template");
    Error("\"template\" names a template file, got " + detail::JsonKind(t));
    return nullptr;
  }
  // The canonical name is what goes on instanceStack_, so the loop test below compares like with
  // like.
  const std::string tfile = Canonical(t.get<std::string>());
  for (size_t i = 0; i < instanceStack_.size(); ++i)
    if (instanceStack_[i] == tfile) {
      std::string loop;
      // With a.json and b.json on the stack and a.json asked for again, this gives "a.json >
      // b.json > a.json". Only this instance is left out and the load goes on, unlike the nesting
      // limit below.
      for (size_t k = i; k < instanceStack_.size(); ++k) loop += instanceStack_[k] + " > ";
      Error("the template '" + tfile + "' contains an instance of itself, through the loop " + loop + tfile);
      return nullptr;
    }
  if (static_cast<int>(instanceStack_.size()) >= kMaxTemplateNesting) {
    FieldScope s(*this, "template");
    Stop("templates nest deeper than " + std::to_string(kMaxTemplateNesting) + " instances: " + Chain() + " > " + tfile);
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
  // Overrides keep pointers to these flags while used_ goes on growing, so its container must
  // leave existing elements where they are. This first flag starts true because the instance's own
  // keys are meant for the root and need no match.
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
        // Only this instance's own paths are collected. Those arriving in ovs are checked by the
        // instance that wrote them.
        mine.emplace_back(path, &used_.back());
      }
    }
  }
  // Overrides from enclosing files go last, behind this instance's own.
  for (const Override& ov : ovs) list.push_back(ov);
  // The template is on the stack only while its own tree is built. The extras added further down
  // belong to the instance's file, so it is popped before them.
  instanceStack_.push_back(tfile);
  GameObject* go = BuildNode((*tj)["object"], parent, tfile, parentPath, list, index);
  instanceStack_.pop_back();
  if (!go) return nullptr;
  std::string path = parentPath + "/" + go->name;
  // The nested build restored the location on its way out, so the path is set again, now with the
  // name that the overrides settled on.
  cur_.path = path;
  for (auto& [p, used] : mine)
    if (!*used) Error("the override '" + p + "' matches no object of the template '" + tfile + "'");
  // Extra components and children added by the instance.
  PlaceScope place(cur_, owner_);
  owner_ = go;
  // The overrides were consumed while the template was built, so the extras get an empty list. An
  // override from this instance or an enclosing file does not reach the components and children
  // added here.
  AddComponents(*go, node.contains("components") ? &node["components"] : nullptr, file, {});
  BuildChildren(*go, node.contains("children") ? &node["children"] : nullptr, file, path, {});
  return go;
}

}  // namespace engine::sceneload
