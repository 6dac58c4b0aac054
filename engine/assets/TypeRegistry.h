#pragma once
// The type registry: the names by which scene files, buttons and animation
// events reach C++ types.
//
// Every component and behaviour that a scene can hold registers its type name,
// the fields a scene may set and the operations that bound calls may invoke:
//
//   TypeRegistry::Register<ParticleSystem>("ParticleSystem")
//       .Field("duration", &ParticleSystem::duration)
//       .Field("startColor", &ParticleSystem::startColor).NeedsAlpha()
//       .Operation("Play", &ParticleSystem::Play);
//
// A colour field whose alpha is drawn (a flash, a fade, a translucent
// material) is marked with NeedsAlpha() after its Field: a value there must
// give all four channels, since a three-channel value would silently be
// opaque. Other colour fields accept three channels and take alpha 1.
//
// A post-load check that refuses a missing value starts its message with the
// field's name in quotes ("'player' must be set"). The loader leaves that
// message out when the field's own value was already refused (a reference that
// resolves to nothing), blames it on the file whose override set the field,
// and the type listing shows such a field as required.
//
// Plain value types (a list entry such as a bound call) register with
// RegisterStruct; plain data loaded from an asset file (a colour, the tuning
// configuration) with RegisterDataAsset; any other asset kind with
// RegisterAsset and a loader. Registering a name again replaces its entry, so a
// layer's registration function may run more than once. `deflect --list-types`
// prints what is registered (ListTypes below), for scene authors.
//
// Field kinds: bool, integers, enums (as integers), float, double, std::string,
// Vec3, Quat (Euler degrees), Color, Keyframe, AnimationCurve (inline keys or
// a curve file), Handle<GameObject>, Handle<Transform>, Handle<C> of any
// component type C, std::shared_ptr<const A> / std::shared_ptr<A> of a
// registered asset type A, registered structs, and std::vector, std::array or
// C arrays of any of these.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/math/Curve.h"
#include "engine/math/Quat.h"

namespace engine {

using Json = nlohmann::json;

namespace detail {
// Whether a field type holds colours (directly or in a list).
template <class M> struct HoldsColor : std::false_type {};
template <> struct HoldsColor<Color> : std::true_type {};
template <class X> struct HoldsColor<std::vector<X>> : HoldsColor<X> {};
template <class X, size_t N> struct HoldsColor<std::array<X, N>> : HoldsColor<X> {};
template <class X, size_t N> struct HoldsColor<X[N]> : HoldsColor<X> {};

// The type a reference field names: Handle<T> gives T, an asset pointer its asset type.
template <class M> struct Wants { static std::type_index type() { return typeid(void); } };
template <class T> struct Wants<Handle<T>> { static std::type_index type() { return typeid(T); } };
template <class A> struct Wants<std::shared_ptr<A>> {
  static std::type_index type() { return typeid(std::remove_const_t<A>); }
};
template <class X> struct Wants<std::vector<X>> : Wants<X> {};
template <class X, size_t N> struct Wants<std::array<X, N>> : Wants<X> {};
template <class X, size_t N> struct Wants<X[N]> : Wants<X> {};

std::string ShowNumber(double v);  // shortest readable form
// A value as a listing shows it: numbers and lists as JSON would, references as "none" or "set".
template <class M>
std::string Show(const M& v) {
  if constexpr (std::is_same_v<M, bool>) return v ? "true" : "false";
  else if constexpr (std::is_enum_v<M>) return std::to_string(static_cast<long long>(v));
  else if constexpr (std::is_integral_v<M>) return std::to_string(v);
  else if constexpr (std::is_floating_point_v<M>) return ShowNumber(v);
  else if constexpr (std::is_same_v<M, std::string>) return Json(v).dump();
  else if constexpr (std::is_same_v<M, Vec3>)
    return "[" + ShowNumber(v.x) + ", " + ShowNumber(v.y) + ", " + ShowNumber(v.z) + "]";
  else if constexpr (std::is_same_v<M, Quat>) return Show(v.EulerAngles());
  else if constexpr (std::is_same_v<M, Color>)
    return "[" + ShowNumber(v.r) + ", " + ShowNumber(v.g) + ", " + ShowNumber(v.b) + ", " + ShowNumber(v.a) + "]";
  else if constexpr (std::is_same_v<M, Keyframe>)
    return "[" + ShowNumber(v.time) + ", " + ShowNumber(v.value) + ", " + ShowNumber(v.inTangent) + ", " +
           ShowNumber(v.outTangent) + "]";
  else if constexpr (std::is_same_v<M, AnimationCurve>) return std::to_string(v.keys.size()) + " key(s)";
  else if constexpr (std::is_same_v<M, std::vector<bool>>) return std::to_string(v.size()) + " flag(s)";
  else if constexpr (requires { v.Get(); } || requires { v.get(); }) return v ? "set" : "none";
  else if constexpr (requires { v.size(); v.begin(); } || std::is_array_v<M>) {
    std::string s = "[";
    bool first = true;
    for (const auto& x : v) {
      s += (first ? "" : ", ") + Show(x);
      first = false;
    }
    return s + "]";
  } else {
    return "{...}";
  }
}
}  // namespace detail

// The argument of a bound operation call: none, int, float, bool or text.
using Argument = std::variant<std::monostate, int, float, bool, std::string>;
// Which argument an operation takes.
enum class ArgKind { None, Int, Float, Bool, String };

// What a field loader can ask of the scene load in progress. The loader keeps
// the current file, object path and field, so messages only say what is wrong.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Reports a mistake at the current file, object path and field; loading goes on.
  virtual void Error(const std::string& message) = 0;
  // Whether a colour being loaded must give its alpha; LoadFields sets it for each field.
  bool colorNeedsAlpha = false;
  // Enters a field name (or an element, "[3]") for messages; pair with PopField.
  virtual void PushField(const std::string& name) = 0;
  // Leaves the field entered last.
  virtual void PopField() = 0;
  // Resolves a path once the whole tree is built. `assign` gets the object the
  // path names and returns false, with the reason, when it is the wrong kind.
  // A path that ends in ".json" names a template file: its stored root object.
  virtual void DeferReference(const std::string& path,
                              std::function<bool(GameObject& target, std::string& why)> assign) = 0;
  // Runs fn after every reference is resolved, with this field's location for messages.
  virtual void AfterReferences(std::function<void(LoadContext&)> fn) = 0;
  // The asset of a registered kind, loaded once per scene load and shared; nullptr after an error.
  virtual std::shared_ptr<const void> LoadAsset(std::type_index type, const std::string& name) = 0;
  // Reads and parses a JSON file of the assets folder; reports and returns false on failure.
  virtual bool ReadJson(const std::string& name, Json& out) = 0;
  // Full path of a file of the assets folder; reports names that leave the folder.
  virtual bool AssetPath(const std::string& name, std::string& fullPath) = 0;
};

// Enters a field for messages for the life of the scope.
class FieldScope {
 public:
  FieldScope(LoadContext& ctx, const std::string& name) : ctx_(ctx) { ctx_.PushField(name); }
  ~FieldScope() { ctx_.PopField(); }
  FieldScope(const FieldScope&) = delete;
  FieldScope& operator=(const FieldScope&) = delete;

 private:
  LoadContext& ctx_;
};

// A field that a scene file may set. `object` points at the registered type.
struct FieldInfo {
  std::string name;
  std::function<std::string()> describe;                         // kind, for messages
  std::function<void(void* object, const Json&, LoadContext&)> load;
  std::function<void(void* object, const CloneMap&)> remap;      // empty when the field holds no handles
  bool holdsColor = false;   // the field is a colour or a list of colours
  bool needsAlpha = false;   // a colour here must give all four channels
  std::type_index wants = typeid(void);  // the asset or component type a reference names; void when none
  std::function<std::string(const void* object)> show;  // the field's value as listings write it
  std::function<std::string()> showDefault;  // what a fresh object holds, for listings; empty when none can be made
};

// An operation that buttons and animation events call by name.
struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(void* object, const Argument&)> call;  // argument already of kind `arg`
};

// Everything registered about one type.
struct TypeInfo {
  enum class Kind { Component, Struct };
  TypeInfo(std::string n, std::type_index t, Kind k) : name(std::move(n)), type(t), kind(k) {}

  std::string name;
  std::type_index type;
  Kind kind;
  std::function<std::unique_ptr<Component>()> create;   // components a scene can add (not abstract)
  std::function<void*(Component&)> cast;                // component to the registered type, or nullptr
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  std::vector<std::function<void(void* object, LoadContext&)>> onLoaded;  // after references resolve

  // The field of that name, or nullptr.
  const FieldInfo* FindField(const std::string& fieldName) const;
  // The operation of that name, or nullptr.
  const OperationInfo* FindOperation(const std::string& opName) const;

 private:
  friend class TypeRegistry;
  template <class T>
  friend class TypeBuilder;
  std::unordered_map<std::string, size_t> fieldIndex_;
};

template <class M, class Enable = void>
struct FieldCodec;

// Loads every field named in a JSON object into object (of the registered type);
// unknown names and values of the wrong kind are reported.
void LoadFields(const TypeInfo& type, void* object, const Json& fields, LoadContext& ctx);
// Runs the type's post-load callbacks on object once references are resolved.
void ScheduleOnLoaded(const TypeInfo& type, void* object, LoadContext& ctx);

// Chained registration of one type's fields, operations and post-load callbacks.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

  // A field set by scene files; member may belong to a base class of T.
  template <class M, class C>
  TypeBuilder& Field(const std::string& name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the registered type or a base");
    static_assert(!std::is_const_v<M>, "a scene cannot set a const member");
    using Codec = FieldCodec<M>;
    FieldInfo f;
    f.name = name;
    f.describe = [] { return Codec::Describe(); };
    f.load = [member](void* obj, const Json& j, LoadContext& ctx) {
      Codec::Load(static_cast<T*>(obj)->*member, j, ctx);
    };
    if constexpr (Codec::kHasHandles)
      f.remap = [member](void* obj, const CloneMap& map) { Codec::Remap(static_cast<T*>(obj)->*member, map); };
    f.show = [member](const void* obj) { return detail::Show(static_cast<const T*>(obj)->*member); };
    f.showDefault = FreshValue(f.show);
    f.holdsColor = detail::HoldsColor<M>::value;
    f.wants = detail::Wants<M>::type();
    AddField(std::move(f));
    return *this;
  }

  // Marks the colour field added last as one whose alpha is drawn: a value must give four channels.
  TypeBuilder& NeedsAlpha() {
    if (!lastField_ || !lastField_->holdsColor)
      throw std::logic_error(info_->name + ": NeedsAlpha() must follow the Field of a colour");
    lastField_->needsAlpha = true;
    return *this;
  }

  // An operation callable by name: void(), void(int), void(float), void(bool), void(string).
  template <class C, class... A>
  TypeBuilder& Operation(const std::string& name, void (C::*fn)(A...)) {
    return AddOperation<C, A...>(name, [fn](T& self, auto&&... a) { (self.*fn)(std::forward<decltype(a)>(a)...); });
  }
  // The same for const operations.
  template <class C, class... A>
  TypeBuilder& Operation(const std::string& name, void (C::*fn)(A...) const) {
    return AddOperation<C, A...>(name, [fn](T& self, auto&&... a) { (self.*fn)(std::forward<decltype(a)>(a)...); });
  }

  // Takes over the fields and operations registered for base class B (register B first).
  template <class B>
  TypeBuilder& Base();

  // A callback after the fields are set and every reference is resolved, for a
  // type that derives state from its fields (a collider rebuilding its shape).
  // fn is callable as fn(T&) or fn(T&, LoadContext&) (the latter may report mistakes).
  template <class F>
  TypeBuilder& OnLoaded(F fn) {
    info_->onLoaded.push_back([fn](void* obj, LoadContext& ctx) {
      T& self = *static_cast<T*>(obj);
      if constexpr (std::is_invocable_v<F, T&, LoadContext&>) std::invoke(fn, self, ctx);
      else std::invoke(fn, self);
    });
    return *this;
  }

  // The entry being built.
  const TypeInfo& info() const { return *info_; }

 private:
  // The value a fresh T holds, shown through show; empty when T cannot be made alone.
  static std::function<std::string()> FreshValue(const std::function<std::string(const void*)>& show) {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      return [show] {
        auto fresh = std::make_unique<T>();
        return show(fresh.get());
      };
    else
      return {};
  }
  void AddField(FieldInfo f) {
    auto it = info_->fieldIndex_.find(f.name);
    if (it != info_->fieldIndex_.end()) {
      info_->fields[it->second] = std::move(f);  // a derived type may re-register a base field
      lastField_ = &info_->fields[it->second];
      return;
    }
    info_->fieldIndex_[f.name] = info_->fields.size();
    info_->fields.push_back(std::move(f));
    lastField_ = &info_->fields.back();
  }
  template <class C, class... A, class Call>
  TypeBuilder& AddOperation(const std::string& name, Call call);

  TypeInfo* info_;
  FieldInfo* lastField_ = nullptr;  // valid until the next field is added
};

// The registry itself (one per process).
class TypeRegistry {
 public:
  // Registers a component or behaviour type under a scene name and returns its builder.
  template <class T>
  static TypeBuilder<T> Register(const std::string& name) {
    static_assert(std::is_base_of_v<Component, T>, "Register is for components; use RegisterStruct for values");
    TypeInfo& info = Add(name, typeid(T), TypeInfo::Kind::Component);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info.cast = [](Component& c) -> void* { return dynamic_cast<T*>(&c); };
    return TypeBuilder<T>(info);
  }
  // Registers a plain value type whose fields are written as a JSON object.
  template <class T>
  static TypeBuilder<T> RegisterStruct(const std::string& name) {
    return TypeBuilder<T>(Add(name, typeid(T), TypeInfo::Kind::Struct));
  }
  // Registers a plain struct that is also an asset kind loaded from files of the form
  // {"type": "<name>", "fields": {...}}.
  template <class T>
  static TypeBuilder<T> RegisterDataAsset(const std::string& name);
  // Registers an asset kind with its loader:
  // std::shared_ptr<const A> loader(const std::string& name, LoadContext& ctx).
  // The loader reports its mistakes through ctx and returns nullptr on failure.
  template <class A, class Loader>
  static void RegisterAsset(const std::string& kind, Loader loader) {
    AddAsset(kind, typeid(A),
             [loader](const std::string& n, LoadContext& ctx) -> std::shared_ptr<const void> {
               std::shared_ptr<const A> a = loader(n, ctx);
               return a;
             });
  }

  // The entry registered under a scene name, or nullptr.
  static const TypeInfo* Find(const std::string& name);
  // The entry of a C++ type, or nullptr.
  static const TypeInfo* Find(std::type_index type);
  // The entry for a component's most derived registered type, or nullptr.
  static const TypeInfo* FindFor(const Component& c);
  // Scene name of a type: its registered name, else its C++ name.
  static std::string NameOf(std::type_index type);
  // Asset kind name registered for a type, or "" when none is.
  static std::string AssetKindOf(std::type_index type);
  // Whether an asset kind is registered for a type.
  static bool HasAssetKind(std::type_index type);
  // Loads an asset of a registered kind through its loader (the cache is the caller's).
  static std::shared_ptr<const void> LoadAssetUncached(std::type_index type, const std::string& name,
                                                       LoadContext& ctx);

  // Calls a bound operation on a component by name. Returns false, with the
  // reason in *error (or on stderr when error is null), when the type has no
  // such operation or the argument does not fit; an int argument fits a float.
  static bool Invoke(Component& target, const std::string& op, const Argument& arg = {},
                     std::string* error = nullptr);
  // Whether the component's type has the operation; kind receives its argument kind.
  static bool HasOperation(const Component& target, const std::string& op, ArgKind* kind = nullptr);
  // Points every registered handle field of c into a copied tree at the copy
  // (installed as Component::remapHook by every registration).
  static void RemapReferences(Component& c, const CloneMap& map);

  // Every registered type, in registration order.
  static std::vector<const TypeInfo*> All();
  // The names of the fields that the type's post-load checks refuse to leave
  // unset: found by running those checks on a fresh object in a scratch scene
  // and reading which fields they name (see the top of this file).
  static std::vector<std::string> RequiredFields(const TypeInfo& type);

 private:
  using AssetLoaderFn = std::function<std::shared_ptr<const void>(const std::string&, LoadContext&)>;
  static TypeInfo& Add(const std::string& name, std::type_index type, TypeInfo::Kind kind);
  static void AddAsset(const std::string& kind, std::type_index type, AssetLoaderFn loader);
  static std::shared_ptr<const void> LoadDataAsset(const TypeInfo& type, std::shared_ptr<void> object,
                                                   const std::string& name, LoadContext& ctx);
};

// The candidate nearest to `word` by edit distance when it is close enough to
// be a slip (a third of the word's length, at least one edit), else "".
std::string NearestName(const std::string& word, const std::vector<std::string>& candidates);
// " (did you mean 'X'?)" for the nearest candidate, and the whole list when
// it is short, for messages about an unknown name; "" when neither applies.
std::string SuggestName(const std::string& word, const std::vector<std::string>& candidates);
// The field named at the start of a post-load message ("'player' must be set"
// gives "player", "'birds[2]' must be set" gives "birds[2]"), or "".
std::string FieldNamedBy(const std::string& message);

// Prints every registered type (or the one named), its fields with their
// kind, default, whether required, what a reference wants and how many colour
// channels it takes, and its bound operations. Returns false, having printed
// nothing, when `only` names no registered type.
bool ListTypes(std::ostream& out, const std::string& only = "");

// Registers the engine core's own asset kinds (curve files). Idempotent; the
// scene loader calls it, so only code that loads without it needs to.
void RegisterCoreTypes();

// ------------------------------------------------------------------ codecs
// Each codec loads one C++ field type from JSON, describes it for messages and,
// when the type can hold handles, remaps them after a tree copy.

namespace detail {
// "[i]", the label of a list element in error paths. Built by appending: GCC 12 warns
// falsely (-Wrestrict) on "[" + std::string&& in optimised builds.
inline std::string IndexLabel(size_t i) {
  std::string s = "[";
  s += std::to_string(i);
  s += ']';
  return s;
}
std::string JsonKind(const Json& j);  // "a string", "a number", ... for messages
void LoadBool(bool& v, const Json& j, LoadContext& ctx);
bool LoadInteger(long long& v, long long lo, unsigned long long hi, const Json& j, LoadContext& ctx);
void LoadFloat(double& v, double limit, const Json& j, LoadContext& ctx);  // |value| at most limit
void LoadString(std::string& v, const Json& j, LoadContext& ctx);
void LoadVec3(Vec3& v, const Json& j, LoadContext& ctx);
void LoadColor(Color& v, const Json& j, LoadContext& ctx);
void LoadKeyframe(Keyframe& v, const Json& j, LoadContext& ctx);
void LoadCurve(AnimationCurve& v, const Json& j, LoadContext& ctx);
void LoadStruct(std::type_index type, void* object, const Json& j, LoadContext& ctx);
void RemapStruct(std::type_index type, void* object, const CloneMap& map);
bool CheckArray(const Json& j, size_t exact, LoadContext& ctx);  // exact 0: any length
bool ReferencePath(const Json& j, LoadContext& ctx, std::string& path);  // false for null
std::string CppName(std::type_index type);

}  // namespace detail

template <>
struct FieldCodec<bool> {
  static constexpr bool kHasHandles = false;
  static std::string Describe() { return "bool"; }
  static void Load(bool& v, const Json& j, LoadContext& ctx) { detail::LoadBool(v, j, ctx); }
};

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_integral_v<M> && !std::is_same_v<M, bool>>> {
  static constexpr bool kHasHandles = false;
  static std::string Describe() { return "integer"; }
  static void Load(M& v, const Json& j, LoadContext& ctx) {
    long long x = 0;
    // A layer mask may be written as a list of layer names; any integer as a number.
    if (detail::LoadInteger(x, static_cast<long long>(std::numeric_limits<M>::min()),
                            static_cast<unsigned long long>(std::numeric_limits<M>::max()), j, ctx))
      v = static_cast<M>(x);
  }
};

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_enum_v<M>>> {
  static constexpr bool kHasHandles = false;
  static std::string Describe() { return "integer (enum)"; }
  static void Load(M& v, const Json& j, LoadContext& ctx) {
    using U = std::underlying_type_t<M>;
    U u = static_cast<U>(v);
    FieldCodec<U>::Load(u, j, ctx);
    v = static_cast<M>(u);
  }
};

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_floating_point_v<M>>> {
  static constexpr bool kHasHandles = false;
  static std::string Describe() { return "number"; }
  static void Load(M& v, const Json& j, LoadContext& ctx) {
    double d = static_cast<double>(v);
    detail::LoadFloat(d, static_cast<double>(std::numeric_limits<M>::max()), j, ctx);
    v = static_cast<M>(d);
  }
};

template <>
struct FieldCodec<std::string> {
  static constexpr bool kHasHandles = false;
  static std::string Describe() { return "string"; }
  static void Load(std::string& v, const Json& j, LoadContext& ctx) { detail::LoadString(v, j, ctx); }
};

template <>
struct FieldCodec<Vec3> {
  static constexpr bool kHasHandles = false;
  static std::string Describe() { return "vector [x, y, z]"; }
  static void Load(Vec3& v, const Json& j, LoadContext& ctx) { detail::LoadVec3(v, j, ctx); }
};

template <>
struct FieldCodec<Quat> {
  static constexpr bool kHasHandles = false;
  static std::string Describe() { return "rotation [pitch, yaw, roll] in degrees"; }
  static void Load(Quat& v, const Json& j, LoadContext& ctx) {
    Vec3 e = v.EulerAngles();
    if (detail::CheckArray(j, 3, ctx)) {
      detail::LoadVec3(e, j, ctx);
      v = Quat::Euler(e);
    }
  }
};

template <>
struct FieldCodec<Color> {
  static constexpr bool kHasHandles = false;
  static std::string Describe() { return "colour [r, g, b(, a)] or \"#RRGGBB(AA)\""; }
  static void Load(Color& v, const Json& j, LoadContext& ctx) { detail::LoadColor(v, j, ctx); }
};

template <>
struct FieldCodec<Keyframe> {
  static constexpr bool kHasHandles = false;
  static std::string Describe() { return "keyframe"; }
  static void Load(Keyframe& v, const Json& j, LoadContext& ctx) { detail::LoadKeyframe(v, j, ctx); }
};

template <>
struct FieldCodec<AnimationCurve> {
  static constexpr bool kHasHandles = false;
  static std::string Describe() { return "animation curve (list of keys or a curve file)"; }
  static void Load(AnimationCurve& v, const Json& j, LoadContext& ctx) { detail::LoadCurve(v, j, ctx); }
};

template <class T>
struct FieldCodec<Handle<T>> {
  static constexpr bool kHasHandles = true;
  static std::string Describe() { return "reference to " + TypeRegistry::NameOf(typeid(T)); }
  static void Load(Handle<T>& v, const Json& j, LoadContext& ctx) {
    std::string path;
    v = Handle<T>();
    if (!detail::ReferencePath(j, ctx, path)) return;
    // Components are never moved once attached, and assets are kept by the
    // cache, so the field's address stays good until references resolve.
    Handle<T>* slot = &v;
    ctx.DeferReference(path, [slot](GameObject& go, std::string& why) {
      if constexpr (std::is_same_v<T, GameObject>) {
        *slot = Handle<T>(&go);
      } else if constexpr (std::is_same_v<T, Transform>) {
        *slot = Handle<T>(&go.transform());
      } else {
        T* c = go.GetComponent<T>();
        if (!c) {
          why = "has no " + TypeRegistry::NameOf(typeid(T));
          return false;
        }
        *slot = Handle<T>(c);
      }
      return true;
    });
  }
  static void Remap(Handle<T>& v, const CloneMap& map) { map.Remap(v); }
};

template <class A>
struct FieldCodec<std::shared_ptr<A>> {
  using Plain = std::remove_const_t<A>;
  static constexpr bool kHasHandles = false;
  static std::string Describe() { return TypeRegistry::NameOf(typeid(Plain)) + " asset"; }
  static void Load(std::shared_ptr<A>& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    if (!j.is_string()) {
      ctx.Error("expected the name of a " + Describe() + ", got " + detail::JsonKind(j));
      return;
    }
    auto p = std::static_pointer_cast<const Plain>(ctx.LoadAsset(typeid(Plain), j.get<std::string>()));
    // A mutable field shares one object among its holders, as a shared material does.
    if constexpr (std::is_const_v<A>) v = p;
    else v = std::const_pointer_cast<Plain>(p);
  }
};

template <class X>
struct FieldCodec<std::vector<X>> {
  using Inner = FieldCodec<X>;
  static constexpr bool kHasHandles = Inner::kHasHandles;
  static std::string Describe() { return "list of " + Inner::Describe(); }
  static void Load(std::vector<X>& v, const Json& j, LoadContext& ctx) {
    if (!detail::CheckArray(j, 0, ctx)) return;
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      FieldScope s(ctx, detail::IndexLabel(i));
      if constexpr (std::is_same_v<X, bool>) {
        bool b = false;
        Inner::Load(b, j[i], ctx);
        v[i] = b;
      } else {
        Inner::Load(v[i], j[i], ctx);
      }
    }
  }
  static void Remap(std::vector<X>& v, const CloneMap& map) {
    if constexpr (kHasHandles)
      for (auto& x : v) Inner::Remap(x, map);
  }
};

template <class X, size_t N>
struct FieldCodec<std::array<X, N>> {
  using Inner = FieldCodec<X>;
  static constexpr bool kHasHandles = Inner::kHasHandles;
  static std::string Describe() { return "list of " + std::to_string(N) + " " + Inner::Describe(); }
  static void Load(std::array<X, N>& v, const Json& j, LoadContext& ctx) {
    if (!detail::CheckArray(j, N, ctx)) return;
    for (size_t i = 0; i < N; ++i) {
      FieldScope s(ctx, detail::IndexLabel(i));
      Inner::Load(v[i], j[i], ctx);
    }
  }
  static void Remap(std::array<X, N>& v, const CloneMap& map) {
    if constexpr (kHasHandles)
      for (auto& x : v) Inner::Remap(x, map);
  }
};

template <class X, size_t N>
struct FieldCodec<X[N]> {
  using Inner = FieldCodec<X>;
  static constexpr bool kHasHandles = Inner::kHasHandles;
  static std::string Describe() { return "list of " + std::to_string(N) + " " + Inner::Describe(); }
  static void Load(X (&v)[N], const Json& j, LoadContext& ctx) {
    if (!detail::CheckArray(j, N, ctx)) return;
    for (size_t i = 0; i < N; ++i) {
      FieldScope s(ctx, detail::IndexLabel(i));
      Inner::Load(v[i], j[i], ctx);
    }
  }
  static void Remap(X (&v)[N], const CloneMap& map) {
    if constexpr (kHasHandles)
      for (auto& x : v) Inner::Remap(x, map);
  }
};

// Any other class type: a registered struct, written as a JSON object of its fields.
template <class M, class Enable>
struct FieldCodec {
  static_assert(std::is_class_v<M>, "this field type cannot be set from a scene file");
  static constexpr bool kHasHandles = true;  // known only at run time; remapping a struct without handles is a no-op
  static std::string Describe() { return TypeRegistry::NameOf(typeid(M)); }
  static void Load(M& v, const Json& j, LoadContext& ctx) { detail::LoadStruct(typeid(M), &v, j, ctx); }
  static void Remap(M& v, const CloneMap& map) { detail::RemapStruct(typeid(M), &v, map); }
};

// ------------------------------------------------------------------ builder templates

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>, "Base<B> needs B to be a base of the registered type");
  const TypeInfo* base = TypeRegistry::Find(typeid(B));
  if (!base) throw std::logic_error("register " + detail::CppName(typeid(B)) + " before " + info_->name);
  // The base's accessors expect a B*; adjust the pointer on the way in.
  auto toBase = [](void* obj) -> void* { return static_cast<B*>(static_cast<T*>(obj)); };
  for (const FieldInfo& bf : base->fields) {
    FieldInfo f = bf;
    f.load = [load = bf.load, toBase](void* obj, const Json& j, LoadContext& ctx) { load(toBase(obj), j, ctx); };
    if (bf.remap) f.remap = [remap = bf.remap, toBase](void* obj, const CloneMap& m) { remap(toBase(obj), m); };
    f.show = [show = bf.show, toBase](const void* obj) { return show(toBase(const_cast<void*>(obj))); };
    f.showDefault = FreshValue(f.show);  // the derived type's own defaults, though the base may be abstract
    AddField(std::move(f));
  }
  for (const OperationInfo& bo : base->operations) {
    OperationInfo o = bo;
    o.call = [call = bo.call, toBase](void* obj, const Argument& a) { call(toBase(obj), a); };
    info_->operations.push_back(std::move(o));
  }
  for (const auto& cb : base->onLoaded)
    info_->onLoaded.push_back([cb, toBase](void* obj, LoadContext& ctx) { cb(toBase(obj), ctx); });
  return *this;
}

template <class T>
template <class C, class... A, class Call>
TypeBuilder<T>& TypeBuilder<T>::AddOperation(const std::string& name, Call call) {
  static_assert(std::is_base_of_v<C, T>, "the operation must belong to the registered type or a base");
  static_assert(sizeof...(A) <= 1, "bound operations take at most one argument");
  OperationInfo op;
  op.name = name;
  if constexpr (sizeof...(A) == 0) {
    op.arg = ArgKind::None;
    op.call = [call](void* obj, const Argument&) { call(*static_cast<T*>(obj)); };
  } else {
    using P = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
    if constexpr (std::is_same_v<P, int>) op.arg = ArgKind::Int;
    else if constexpr (std::is_same_v<P, float>) op.arg = ArgKind::Float;
    else if constexpr (std::is_same_v<P, bool>) op.arg = ArgKind::Bool;
    else if constexpr (std::is_same_v<P, std::string>) op.arg = ArgKind::String;
    else static_assert(sizeof(P) == 0, "bound operations take int, float, bool or std::string");
    op.call = [call](void* obj, const Argument& a) { call(*static_cast<T*>(obj), std::get<P>(a)); };
  }
  for (auto& existing : info_->operations)
    if (existing.name == name) {
      existing = std::move(op);
      return *this;
    }
  info_->operations.push_back(std::move(op));
  return *this;
}

template <class T>
TypeBuilder<T> TypeRegistry::RegisterDataAsset(const std::string& name) {
  TypeBuilder<T> b = RegisterStruct<T>(name);
  AddAsset(name, typeid(T), [](const std::string& file, LoadContext& ctx) -> std::shared_ptr<const void> {
    const TypeInfo* info = Find(typeid(T));
    return LoadDataAsset(*info, std::make_shared<T>(), file, ctx);
  });
  return b;
}

}  // namespace engine
