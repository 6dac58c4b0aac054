/*
 * Reads an animation curve from JSON, written either as a bare list of keys or as an object
 * holding nothing but "keys". Each key is decoded from its list or object form, compared with the
 * key before it and appended to a local curve. The caller's curve is replaced only after every key
 * has passed; a failure returns false and leaves it untouched.
 */
#include "engine/anim/CurveJson.h"

#include <cmath>

#include <nlohmann/json.hpp>
#include "engine/anim/JsonRead.h"

namespace engine {

namespace {

using animjson::Fail;

bool Finite(const nlohmann::json& v, float& out) { return animjson::ReadFloat(v, out); }

// Writes straight into key, so a failed call can leave it partly filled; the caller then drops it.
// Tangents that are not given keep the defaults of Keyframe.
bool KeyFromJson(const nlohmann::json& k, const std::string& where, Keyframe& key, std::string* error) {
  if (k.is_array()) {
    // In list form the tangents come as a pair, so [0, 1, 2] is refused. The object form may give
    // just one.
    if (k.size() != 2 && k.size() != 4)
      return Fail(error, where + ": a key is [time, value] or [time, value, inTangent, outTangent], got " + k.dump());
    float* slots[4] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
    for (size_t i = 0; i < k.size(); ++i)
      if (!Finite(k[i], *slots[i]))
        return Fail(error, where + "[" + std::to_string(i) + "]: must be a number within float range");
    return true;
  }
  if (k.is_object()) {
    static const char* names[4] = {"time", "value", "inTangent", "outTangent"};
    float* slots[4] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
    for (auto it = k.begin(); it != k.end(); ++it) {
      int idx = -1;
      for (int i = 0; i < 4; ++i)
        if (it.key() == names[i]) idx = i;
      if (idx < 0) return Fail(error, where + ": unknown field \"" + it.key() + "\"");
      if (!Finite(*it, *slots[idx]))
        return Fail(error, where + "." + it.key() + ": must be a number within float range");
    }
    // Tested after the loop, which sees only the fields that are present.
    if (!k.contains("time") || !k.contains("value")) return Fail(error, where + ": a key needs \"time\" and \"value\"");
    return true;
  }
  return Fail(error, where + ": a key is a list or an object, got " + k.dump());
}

}  // namespace

bool CurveFromJson(const nlohmann::json& json, const std::string& where, AnimationCurve& out, std::string* error) {
  if (json.is_object() && json.size() == 1 && json.contains("keys"))
    return CurveFromJson(json["keys"], where + ".keys", out, error);
  if (!json.is_array()) return Fail(error, where + ": a curve is a list of keys");
  // An empty list passes and yields a curve without keys.
  AnimationCurve curve;
  curve.keys.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    Keyframe key;
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (!KeyFromJson(json[i], at, key, error)) return false;
    // Evaluate searches the keys in order; an unsorted curve would silently give wrong values.
    if (!curve.keys.empty() && key.time <= curve.keys.back().time)
      return Fail(error, at + ": key times must increase");
    curve.keys.push_back(key);
  }
  out = std::move(curve);
  return true;
}

}  // namespace engine
