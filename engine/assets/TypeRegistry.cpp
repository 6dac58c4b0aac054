/*
 * Holds the process's table of registered types and asset kinds, and does the loading, calling and
 * remapping that go through it. Add creates or restarts an entry, which a builder then fills;
 * lookups by name, by C++ type or by a component's dynamic type lead back to that same entry.
 * Loading sets fields from JSON first and queues the checks and callbacks for after references are
 * resolved. Invoke and RemapReferences both start from FindFor, then cast the component to the
 * registered type, because the stored functions take a bare void pointer to it.
 */
#include "engine/assets/TypeRegistry.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/assets/NameSuggestion.h"
#include "engine/core/Diagnostics.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {

// The loader's result has lost its type; the type_index it is filed under in Registry::assets is
// what says which type the pointer really has.
struct AssetKind {
  std::string kind;
  std::function<std::shared_ptr<const void>(const std::string&, LoadContext&)> loader;
};

// The vector owns the entries and the maps hold plain pointers to them. Each entry is a separate
// allocation, so those pointers stay good when the vector grows.
struct Registry {
  std::vector<std::unique_ptr<TypeInfo>> types;  // in registration order
  std::unordered_map<std::string, TypeInfo*> byName;
  std::unordered_map<std::type_index, TypeInfo*> byType;
  std::unordered_map<std::type_index, AssetKind> assets;
  // Dynamic type of a component to its entry; filled on first use, cleared by every registration.
  std::unordered_map<std::type_index, const TypeInfo*> forDynamic;
};

// Built on the first call, so a registration that runs during static initialization of another
// source file still finds a finished registry.
Registry& Reg() {
  static Registry r;
  return r;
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

// The numbers are positions in the Argument variant, so reordering its alternatives means changing
// this switch too. Position 0, the empty alternative, falls to the default.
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

// The index holds positions in `fields`, so the two must change together. The returned pointer
// lasts only until `fields` is next changed.
const FieldInfo* TypeInfo::FindField(const std::string& fieldName) const {
  auto it = fieldIndex_.find(fieldName);
  return it == fieldIndex_.end() ? nullptr : &fields[it->second];
}

const OperationInfo* TypeInfo::FindOperation(const std::string& opName) const {
  for (auto& op : operations)
    if (op.name == opName) return &op;
  return nullptr;
}

// Registers or restarts an entry. Clearing forDynamic is needed because a new type may be a closer
// match for a component class that was already looked up, including one remembered as having no
// entry.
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
    // The name index has to go with the fields, or old names would point at positions that are
    // gone or hold other fields. Name and type need no reset, since the checks above proved them
    // equal.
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

// Unlike Add, this refuses nothing: a later registration for the same C++ type replaces the kind
// and its loader.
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

// Tries the remembered answer, then the exact type, then the registered bases. A null result is
// remembered as well, so an unknown class is searched for once until the next registration.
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

// A registered name wins over an asset kind's name, and the two engine types are named by hand in
// case they have no entry. The C++ name is the last resort, so messages have something to print.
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

// A file that is not an object, or whose \"type\" is missing or different, yields nullptr.
// Mistakes further in are reported through ctx but the object is still returned, and a file
// without \"fields\" leaves it as it was constructed.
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
  // Gives the reason to the caller when it asked for one, otherwise to the diagnostics under the
  // object's path. It returns false so that each refusal is a single return statement.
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
  // The one conversion made: an int 3 for a float operation becomes 3.0f. A float for an int
  // operation is refused, as is a missing argument, so the bound function can rely on the kind it
  // declared.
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
  // The cast is put off until a field with handles turns up, and is then done once for them all.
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
      // The known names are gathered only on this path, for the suggestion in the message. Loading
      // goes on with the next key, so one pass reports several mistakes.
      std::vector<std::string> names;
      for (const FieldInfo& known : type.fields) names.push_back(known.name);
      ctx.Error("unknown field '" + key + "' of " + type.name + SuggestName(key, names));
      continue;
    }
    FieldScope s(ctx, key);
    // The flag tells a colour loader whether this field insists on alpha. Putting the old value
    // back means a LoadFields call nested inside another field's load leaves the outer field's
    // setting intact.
    const bool saved = std::exchange(ctx.colorNeedsAlpha, f->needsAlpha);
    f->load(object, value, ctx);
    ctx.colorNeedsAlpha = saved;
  }
}

// Both kinds of work hold the bare object pointer, so the object must live until references are
// resolved. The checks also refer to the type's entry, while each callback is copied into its own
// closure.
void ScheduleOnLoaded(const TypeInfo& type, void* object, LoadContext& ctx) {
  // The fields' own rules first, then the type's callbacks, which may rely on what they hold.
  const bool anyChecks =
      std::any_of(type.fields.begin(), type.fields.end(), [](const FieldInfo& f) { return !f.checks.empty(); });
  if (anyChecks)
    ctx.AfterReferences([&type, object](LoadContext& c) {
      for (const FieldInfo& f : type.fields) {
        const FieldReport report(c, f.name);
        for (const auto& check : f.checks) check(object, report);
      }
    });
  for (const auto& cb : type.onLoaded) ctx.AfterReferences([cb, object](LoadContext& c) { cb(object, c); });
}

// Returns a fresh list that callers may sort or cut, though the entries it points to remain the
// registry's.
std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (const auto& t : Reg().types) out.push_back(t.get());
  return out;
}

}  // namespace engine
