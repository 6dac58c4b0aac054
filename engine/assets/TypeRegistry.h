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
// What a field's value must be is said right after its Field, once:
//
//   TypeRegistry::Register<Turel>("Turel")
//       .Field("_tower", &Turel::_tower).Required()
//       .Field("_shootDelay", &Turel::_shootDelay).Above(0, "it is the seconds between shots")
//       .Field("_ruins", &Turel::_ruins).EachSet();
//
// These rules run once references are resolved, before the type's OnLoaded
// callbacks; their messages start with the field's name ("'_tower' must be
// set"). The load is told which field each is about, so it leaves a message
// out when the field's own value was already refused (a reference that
// resolves to nothing) and blames it on the file whose override set the
// field. The type listing shows a Required field as required.
//
// Plain value types (a list entry such as a bound call) register with
// RegisterStruct; plain data loaded from an asset file (a colour, the tuning
// configuration) with RegisterDataAsset; any other asset kind with
// RegisterAsset and a loader. Registering a name again replaces its entry, so a
// layer's registration function may run more than once. `deflect --list-types`
// prints what is registered (TypeListing.h), for scene authors; names suggested
// for slips are in NameSuggestion.h.
//
// Field kinds: bool, integers, enums (as integers), float, double, std::string,
// Vec3, Quat (Euler degrees), Color, Keyframe, AnimationCurve (inline keys or
// a curve file), Handle<GameObject>, Handle<Transform>, Handle<C> of any
// component type C, std::shared_ptr<const A> / std::shared_ptr<A> of a
// registered asset type A, registered structs, and std::vector, std::array or
// C arrays of any of these.
//
// This header is the one to include. The registry's records are in
// TypeInfo.h, what a loader may ask of the load in LoadContext.h, the builder
// in TypeBuilder.h and the field kinds in FieldCodecs.h; the last two build on
// the registry class and come in at the end of this file.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/assets/FieldTraits.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/TypeInfo.h"
#include "engine/core/Component.h"

namespace engine {

template <class T>
class TypeBuilder;

// Loads every field named in a JSON object into object (of the registered type);
// unknown names and values of the wrong kind are reported.
void LoadFields(const TypeInfo& type, void* object, const Json& fields, LoadContext& ctx);
// Runs the type's post-load callbacks on object once references are resolved.
void ScheduleOnLoaded(const TypeInfo& type, void* object, LoadContext& ctx);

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

 private:
  using AssetLoaderFn = std::function<std::shared_ptr<const void>(const std::string&, LoadContext&)>;
  static TypeInfo& Add(const std::string& name, std::type_index type, TypeInfo::Kind kind);
  static void AddAsset(const std::string& kind, std::type_index type, AssetLoaderFn loader);
  static std::shared_ptr<const void> LoadDataAsset(const TypeInfo& type, std::shared_ptr<void> object,
                                                   const std::string& name, LoadContext& ctx);
};

// Registers the engine core's own asset kinds (curve files). Idempotent; the
// scene loader calls it, so only code that loads without it needs to.
void RegisterCoreTypes();

}  // namespace engine

#include "engine/assets/FieldCodecs.h"
#include "engine/assets/TypeBuilder.h"

namespace engine {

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
