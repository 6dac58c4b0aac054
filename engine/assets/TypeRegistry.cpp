#include "engine/assets/TypeRegistry.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/core/Diagnostics.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

struct AssetKind {
  std::string kind;
  std::function<std::shared_ptr<const void>(const std::string&, LoadContext&)> loader;
};

struct Registry {
  std::vector<std::unique_ptr<TypeInfo>> types;  // in registration order
  std::unordered_map<std::string, TypeInfo*> byName;
  std::unordered_map<std::type_index, TypeInfo*> byType;
  std::unordered_map<std::type_index, AssetKind> assets;
  // Dynamic type of a component to its entry; filled on first use, cleared by every registration.
  std::unordered_map<std::type_index, const TypeInfo*> forDynamic;
};

Registry& Reg() {
  static Registry r;
  return r;
}

// A load context that only collects messages: it runs a type's post-load
// checks on a fresh object to learn which fields they refuse to leave unset.
class ProbeContext final : public LoadContext {
 public:
  std::vector<std::string> messages;
  void Error(const std::string& message) override { messages.push_back(message); }
  void PushField(const std::string&) override {}
  void PopField() override {}
  void DeferReference(const std::string&, std::function<bool(GameObject&, std::string&)>) override {}
  void AfterReferences(std::function<void(LoadContext&)>) override {}
  std::shared_ptr<const void> LoadAsset(std::type_index, const std::string&) override { return nullptr; }
  bool ReadJson(const std::string&, Json&) override { return false; }
  bool AssetPath(const std::string&, std::string&) override { return false; }
};

size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

void RemapHook(Component& c, const CloneMap& map) { TypeRegistry::RemapReferences(c, map); }

const char* ArgKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::Bool: return "a bool";
    case ArgKind::String: return "a string";
  }
  return "?";
}

ArgKind KindOf(const Argument& a) {
  switch (a.index()) {
    case 1: return ArgKind::Int;
    case 2: return ArgKind::Float;
    case 3: return ArgKind::Bool;
    case 4: return ArgKind::String;
    default: return ArgKind::None;
  }
}

}  // namespace

const FieldInfo* TypeInfo::FindField(const std::string& fieldName) const {
  auto it = fieldIndex_.find(fieldName);
  return it == fieldIndex_.end() ? nullptr : &fields[it->second];
}

const OperationInfo* TypeInfo::FindOperation(const std::string& opName) const {
  for (auto& op : operations)
    if (op.name == opName) return &op;
  return nullptr;
}

TypeInfo& TypeRegistry::Add(const std::string& name, std::type_index type, TypeInfo::Kind kind) {
  Registry& r = Reg();
  Component::remapHook = &RemapHook;
  r.forDynamic.clear();
  auto byName = r.byName.find(name);
  auto byType = r.byType.find(type);
  // Two types under one name, or one type under two names, would make scene
  // files mean different things depending on registration order.
  if (byName != r.byName.end() && byName->second->type != type)
    throw std::logic_error("type name '" + name + "' is already registered for another C++ type");
  if (byType != r.byType.end() && byType->second->name != name)
    throw std::logic_error("C++ type " + detail::CppName(type) + " is already registered as '" + byType->second->name +
                           "', cannot register it as '" + name + "'");
  if (byName != r.byName.end()) {
    // Registering again starts the entry afresh, keeping its address.
    TypeInfo& info = *byName->second;
    info.kind = kind;
    info.create = nullptr;
    info.cast = nullptr;
    info.fields.clear();
    info.fieldIndex_.clear();
    info.operations.clear();
    info.onLoaded.clear();
    return info;
  }
  r.types.push_back(std::make_unique<TypeInfo>(name, type, kind));
  TypeInfo* info = r.types.back().get();
  r.byName[name] = info;
  r.byType.emplace(type, info);
  return *info;
}

void TypeRegistry::AddAsset(const std::string& kind, std::type_index type, AssetLoaderFn loader) {
  Reg().assets[type] = AssetKind{kind, std::move(loader)};
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
  auto& m = Reg().byName;
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
  auto& m = Reg().byType;
  auto it = m.find(type);
  return it == m.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindFor(const Component& c) {
  Registry& r = Reg();
  std::type_index t = typeid(c);
  if (auto it = r.forDynamic.find(t); it != r.forDynamic.end()) return it->second;
  const TypeInfo* found = Find(t);
  if (found && found->kind != TypeInfo::Kind::Component) found = nullptr;
  if (!found) {
    // An unregistered subclass: the last registered base it converts to (bases
    // are registered before the types that build on them).
    for (auto it = r.types.rbegin(); it != r.types.rend() && !found; ++it)
      if ((*it)->cast && (*it)->cast(const_cast<Component&>(c))) found = it->get();
  }
  r.forDynamic[t] = found;
  return found;
}

std::string TypeRegistry::NameOf(std::type_index type) {
  if (const TypeInfo* t = Find(type)) return t->name;
  auto it = Reg().assets.find(type);
  if (it != Reg().assets.end()) return it->second.kind;
  if (type == typeid(GameObject)) return "GameObject";
  if (type == typeid(Transform)) return "Transform";
  return detail::CppName(type);
}

std::string TypeRegistry::AssetKindOf(std::type_index type) {
  auto it = Reg().assets.find(type);
  return it == Reg().assets.end() ? std::string() : it->second.kind;
}

bool TypeRegistry::HasAssetKind(std::type_index type) { return Reg().assets.count(type) != 0; }

std::shared_ptr<const void> TypeRegistry::LoadAssetUncached(std::type_index type, const std::string& name,
                                                            LoadContext& ctx) {
  auto it = Reg().assets.find(type);
  if (it == Reg().assets.end()) {
    ctx.Error("no asset kind is registered for " + NameOf(type));
    return nullptr;
  }
  return it->second.loader(name, ctx);
}

std::shared_ptr<const void> TypeRegistry::LoadDataAsset(const TypeInfo& type, std::shared_ptr<void> object,
                                                        const std::string& name, LoadContext& ctx) {
  Json j;
  if (!ctx.ReadJson(name, j)) return nullptr;
  if (!j.is_object()) {
    ctx.Error("an asset file must hold a JSON object {\"type\": \"" + type.name + "\", \"fields\": {...}}");
    return nullptr;
  }
  auto t = j.find("type");
  if (t == j.end() || !t->is_string()) {
    ctx.Error("the asset file has no \"type\"; expected \"" + type.name + "\"");
    return nullptr;
  }
  if (t->get<std::string>() != type.name) {
    ctx.Error("this is a " + t->get<std::string>() + " asset, but a " + type.name + " is wanted here");
    return nullptr;
  }
  for (auto& [key, value] : j.items())
    if (key != "type" && key != "fields") ctx.Error("unknown key '" + key + "' (an asset file has \"type\" and \"fields\")");
  auto f = j.find("fields");
  if (f != j.end()) {
    if (!f->is_object()) ctx.Error("\"fields\" must be an object");
    else LoadFields(type, object.get(), *f, ctx);
  }
  ScheduleOnLoaded(type, object.get(), ctx);
  return object;
}

bool TypeRegistry::HasOperation(const Component& target, const std::string& op, ArgKind* kind) {
  const TypeInfo* t = FindFor(target);
  const OperationInfo* o = t ? t->FindOperation(op) : nullptr;
  if (o && kind) *kind = o->arg;
  return o != nullptr;
}

bool TypeRegistry::Invoke(Component& target, const std::string& op, const Argument& arg, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    else Diagnose(DiagLevel::Error, ObjectPath(target.gameObject()), msg);
    return false;
  };
  const TypeInfo* t = FindFor(target);
  const std::string& objName = target.gameObject().name;
  if (!t) return fail("object '" + objName + "': its component type is not registered, so '" + op + "' cannot be called");
  const OperationInfo* o = t->FindOperation(op);
  if (!o) return fail("object '" + objName + "': " + t->name + " has no bound operation '" + op + "'");
  if (target.IsDestroyed()) return fail("object '" + objName + "': " + t->name + "." + op + " called on a destroyed component");
  ArgKind given = KindOf(arg);
  Argument a = arg;
  if (o->arg == ArgKind::Float && given == ArgKind::Int) a = static_cast<float>(std::get<int>(arg));
  else if (given != o->arg)
    return fail("object '" + objName + "': " + t->name + "." + op + " takes " + ArgKindName(o->arg) + ", was given " +
                ArgKindName(given));
  o->call(t->cast(target), a);
  return true;
}

void TypeRegistry::RemapReferences(Component& c, const CloneMap& map) {
  const TypeInfo* t = FindFor(c);
  if (!t) return;
  void* obj = nullptr;
  for (const FieldInfo& f : t->fields) {
    if (!f.remap) continue;
    if (!obj) obj = t->cast(c);
    f.remap(obj, map);
  }
}

void LoadFields(const TypeInfo& type, void* object, const Json& fields, LoadContext& ctx) {
  for (auto& [key, value] : fields.items()) {
    const FieldInfo* f = type.FindField(key);
    if (!f) {
      std::vector<std::string> names;
      for (const FieldInfo& known : type.fields) names.push_back(known.name);
      ctx.Error("unknown field '" + key + "' of " + type.name + SuggestName(key, names));
      continue;
    }
    FieldScope s(ctx, key);
    const bool saved = std::exchange(ctx.colorNeedsAlpha, f->needsAlpha);
    f->load(object, value, ctx);
    ctx.colorNeedsAlpha = saved;
  }
}

void ScheduleOnLoaded(const TypeInfo& type, void* object, LoadContext& ctx) {
  for (const auto& cb : type.onLoaded) ctx.AfterReferences([cb, object](LoadContext& c) { cb(object, c); });
}

}  // namespace engine

namespace engine {

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (const auto& t : Reg().types) out.push_back(t.get());
  return out;
}

std::vector<std::string> TypeRegistry::RequiredFields(const TypeInfo& type) {
  std::vector<std::string> out;
  if (type.kind != TypeInfo::Kind::Component || !type.create || type.onLoaded.empty()) return out;
  // On an object of a scratch scene, so that checks that look at the owner find one.
  Scene scratch("[probe]");
  GameObject* go = scratch.CreateGameObject("Probe");
  Component* c = go->AddComponent(type.create());
  ProbeContext probe;
  for (const auto& cb : type.onLoaded) cb(type.cast(*c), probe);
  for (const std::string& m : probe.messages) {
    std::string field = FieldNamedBy(m);
    field = field.substr(0, field.find('['));
    if (type.FindField(field) && std::find(out.begin(), out.end(), field) == out.end()) out.push_back(field);
  }
  return out;
}

std::string NearestName(const std::string& word, const std::vector<std::string>& candidates) {
  const size_t limit = std::max<size_t>(1, word.size() / 3);
  std::string best;
  size_t bestDistance = limit + 1;
  for (const std::string& c : candidates) {
    // The lengths alone set a floor on the distance: a long word from a broken file costs nothing.
    if ((word.size() > c.size() ? word.size() - c.size() : c.size() - word.size()) >= bestDistance) continue;
    const size_t d = EditDistance(word, c);
    if (d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

std::string SuggestName(const std::string& word, const std::vector<std::string>& candidates) {
  std::string out;
  const std::string near = NearestName(word, candidates);
  if (!near.empty()) out += "; did you mean '" + near + "'?";
  // A short list is worth reading whole; a long one is what --list-types is for.
  if (!candidates.empty() && candidates.size() <= 12) {
    out += " (known: ";
    for (size_t i = 0; i < candidates.size(); ++i) out += (i ? ", " : "") + candidates[i];
    out += ")";
  }
  return out;
}

std::string FieldNamedBy(const std::string& message) {
  if (message.size() < 3 || message[0] != '\'') return "";
  const size_t end = message.find('\'', 1);
  if (end == std::string::npos || end == 1) return "";
  return message.substr(1, end - 1);
}

namespace {

const char* ArgSignature(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "()";
    case ArgKind::Int: return "(int)";
    case ArgKind::Float: return "(float)";
    case ArgKind::Bool: return "(bool)";
    case ArgKind::String: return "(string)";
  }
  return "(?)";
}

std::string KindLabel(const TypeInfo& t) {
  if (t.kind == TypeInfo::Kind::Struct)
    return TypeRegistry::AssetKindOf(t.type) == t.name ? "asset file {\"type\": \"" + t.name + "\", \"fields\": {...}}"
                                                       : "value, written as an object of its fields";
  return t.create ? "component" : "abstract component (name one of the types built on it)";
}

std::string WantsLabel(std::type_index wants) {
  if (wants == typeid(void)) return "";
  const std::string name = TypeRegistry::NameOf(wants);
  if (TypeRegistry::HasAssetKind(wants)) return "a " + name + " file";
  if (wants == typeid(GameObject)) return "an object path or a template file";
  if (wants == typeid(Transform)) return "an object path";
  return "an object path to an object with " + name;
}

void PrintType(std::ostream& out, const TypeInfo& t) {
  out << t.name << ": " << KindLabel(t) << "\n";
  const std::vector<std::string> required = TypeRegistry::RequiredFields(t);
  if (t.fields.empty()) out << "  no fields\n";
  for (const FieldInfo& f : t.fields) {
    std::string kind = f.describe();
    const std::string loose = "[r, g, b(, a)] or \"#RRGGBB(AA)\"";
    if (const size_t at = kind.find(loose); f.needsAlpha && at != std::string::npos)
      kind.replace(at, loose.size(), "[r, g, b, a] or \"#RRGGBBAA\"");
    out << "  " << f.name << ": " << kind;
    if (f.holdsColor) out << (f.needsAlpha ? "; 4 channels (its alpha is drawn)" : "; 3 or 4 channels (alpha 1 when left out)");
    if (f.showDefault) out << "; default " << f.showDefault();
    if (std::find(required.begin(), required.end(), f.name) != required.end()) out << "; required";
    if (const std::string w = WantsLabel(f.wants); !w.empty()) out << "; names " << w;
    out << "\n";
  }
  if (!t.operations.empty()) {
    out << "  operations:";
    for (const OperationInfo& o : t.operations) out << " " << o.name << ArgSignature(o.arg);
    out << "\n";
  }
}

}  // namespace

bool ListTypes(std::ostream& out, const std::string& only) {
  std::vector<const TypeInfo*> types = TypeRegistry::All();
  if (!only.empty()) {
    const TypeInfo* t = TypeRegistry::Find(only);
    if (!t) return false;
    types = {t};
  }
  std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
  for (size_t i = 0; i < types.size(); ++i) {
    if (i) out << "\n";
    PrintType(out, *types[i]);
  }
  return true;
}

}  // namespace engine
