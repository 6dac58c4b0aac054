#pragma once
// The field kinds: how each C++ field type that a scene may set loads from
// JSON, describes itself in messages and, when it can hold handles, remaps them
// after a tree copy. Include engine/assets/TypeRegistry.h, which brings this in.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/assets/FieldTraits.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/TypeInfo.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/CloneMap.h"

namespace engine {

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

}  // namespace engine
