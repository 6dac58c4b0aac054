#pragma once
// What the type registry reads from a field's C++ type alone, before any value
// is loaded: whether it holds colours, which asset or component type a
// reference names, how a listing shows a value, and a type's readable name.
#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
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

// The C++ name of a type, demangled, for messages to the programmer.
std::string CppName(std::type_index type);
}  // namespace detail

}  // namespace engine
