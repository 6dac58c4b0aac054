// The non-template halves of the field codecs: reading JSON values strictly
// and saying exactly what was expected.
#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Layers.h"

namespace engine {
namespace detail {

// The null buffer makes __cxa_demangle allocate the result with malloc, so it is copied into out
// and then freed here. When demangling fails, the raw type.name() is returned, and free accepts
// the null pointer.
std::string CppName(std::type_index type) {
  int status = 0;
  char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && d) ? d : type.name();
  std::free(d);
  return out;
}

// %g keeps six significant digits, so a float 0.1 widened to 0.10000000149 shows as "0.1" and
// 1234567 as "1.23457e+06". The longest result, such as "-1.79769e+308", fits the buffer easily.
std::string ShowNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The wording completes a sentence that ends in "got ...". Scalars show their value, with strings
// still quoted by dump(), while a list shows only its length and an object nothing, which keeps
// messages short.
std::string JsonKind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("the bool ") + j.dump();
    case Json::value_t::string: return "the string " + j.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + j.dump();
    case Json::value_t::array: return "a list of " + std::to_string(j.size());
    case Json::value_t::object: return "an object";
    default: return "a value of another kind";
  }
}

// On a mistake v keeps what the caller put in it, which ApplyHeader relies on. Numbers such as 0
// and 1 are not taken as bools.
void LoadBool(bool& v, const Json& j, LoadContext& ctx) {
  if (!j.is_boolean()) {
    ctx.Error("expected true or false, got " + JsonKind(j));
    return;
  }
  v = j.get<bool>();
}

// Returns true exactly when v was written. The upper bound is unsigned so that the full range of a
// 64-bit unsigned field can be expressed.
bool LoadInteger(long long& v, long long lo, unsigned long long hi, const Json& j, LoadContext& ctx) {
  // A 32-bit mask may be written as a list of layer names, as masks are in the editor.
  if (j.is_array() && lo == 0 && hi == 0xFFFFFFFFull) {
    unsigned long long mask = 0;
    bool ok = true;
    for (auto& n : j) {
      // Anything but a string takes the same -1 path as an unknown layer name.
      int layer = n.is_string() ? Layers::NameToLayer(n.get<std::string>()) : -1;
      if (layer < 0) {
        ctx.Error("a layer mask lists layer names; " + JsonKind(n) + " is not the name of a layer");
        ok = false;
        // Going on reports every wrong entry at once, while ok keeps an incomplete mask out of v.
        continue;
      }
      // Layers 0 and 5 give 1 | 32 = 33, and an empty list gives 0. The shift is done in 64 bits
      // so that bit 31 does not overflow a signed int.
      mask |= 1ull << layer;
    }
    if (ok) v = static_cast<long long>(mask);
    return ok;
  }
  // This test must come first: is_number_integer() is also true for unsigned values, and one above
  // the long long maximum would turn negative in the branch below.
  if (j.is_number_unsigned()) {
    unsigned long long u = j.get<unsigned long long>();
    if (u > hi) {
      ctx.Error("the number " + j.dump() + " is too large (at most " + std::to_string(hi) + ")");
      return false;
    }
    // Above the long long maximum the cast keeps the 64 bits: 2^64-1 is stored as -1 and turns
    // back into 2^64-1 when cast to unsigned long long.
    v = static_cast<long long>(u);
    return true;
  }
  if (j.is_number_integer()) {
    long long x = j.get<long long>();
    // The x > 0 test guards the cast. With a range of -128..127, -5 passes; cast to unsigned
    // without the guard it would be a huge number above hi.
    if (x < lo || (x > 0 && static_cast<unsigned long long>(x) > hi)) {
      ctx.Error("the number " + j.dump() + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
      return false;
    }
    v = x;
    return true;
  }
  // A number written as 3.0 ends here too, because the parser stores it as a float.
  ctx.Error("expected a whole number, got " + JsonKind(j));
  return false;
}

void LoadFloat(double& v, double limit, const Json& j, LoadContext& ctx) {
  if (!j.is_number()) {
    ctx.Error("expected a number, got " + JsonKind(j));
    return;
  }
  // Beyond the field's range the value would turn into infinity (or worse) unnoticed.
  const double d = j.get<double>();
  // The comparison is negated so that a NaN, for which every comparison is false, is refused as
  // well.
  if (!(std::fabs(d) <= limit)) {
    ctx.Error("the number " + j.dump() + " is too large for this field");
    return;
  }
  v = d;
}

void LoadString(std::string& v, const Json& j, LoadContext& ctx) {
  if (!j.is_string()) {
    ctx.Error("expected a string, got " + JsonKind(j));
    return;
  }
  v = j.get<std::string>();
}

// An exact of 0 stands for a list of any length.
bool CheckArray(const Json& j, size_t exact, LoadContext& ctx) {
  if (!j.is_array()) {
    ctx.Error(exact ? "expected a list of " + std::to_string(exact) + ", got " + JsonKind(j)
                    : "expected a list, got " + JsonKind(j));
    return false;
  }
  if (exact && j.size() != exact) {
    ctx.Error("expected a list of " + std::to_string(exact) + ", got " + JsonKind(j));
    return false;
  }
  return true;
}

namespace {
// A list of lo..hi numbers, each one a finite float.
bool Numbers(const Json& j, size_t lo, size_t hi, const char* what, LoadContext& ctx) {
  bool ok = j.is_array() && j.size() >= lo && j.size() <= hi;
  // ok is tested before each element, and is_number() before get<double>(), which throws on a
  // string. The float limit keeps the callers' later get<float>() finite.
  if (ok)
    for (auto& x : j) ok = ok && x.is_number() && std::fabs(x.get<double>()) <= std::numeric_limits<float>::max();
  // A list is printed whole, since its length alone would not show which element is wrong.
  if (!ok) ctx.Error(std::string("expected ") + what + ", got " + (j.is_array() ? j.dump() : JsonKind(j)));
  return ok;
}

// A colour whose alpha is drawn would silently turn opaque with a made-up alpha 1.
std::string NeedsAlphaMessage(const Json& j) {
  return "this colour's alpha is drawn, so it needs all four channels [r, g, b, a] (or \"#RRGGBBAA\"); got " +
         j.dump() + " without alpha";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Everything is checked before the assignment, so v is untouched after a mistake.
void LoadVec3(Vec3& v, const Json& j, LoadContext& ctx) {
  if (!Numbers(j, 3, 3, "three numbers [x, y, z]", ctx)) return;
  v = Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

void LoadColor(Color& v, const Json& j, LoadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // Both lengths are a '#' plus an even number of digits, so s[i + 1] in the loop below always
    // exists.
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 1; ok && i < s.size(); i += 2) {
      int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
      ok = hi >= 0 && lo >= 0;
      // The pairs at i = 1, 3, 5, 7 fill channels 0 to 3. "#FF8000" gives 255/255 = 1, 128/255 =
      // about 0.502 and 0, and alpha keeps its 1.
      if (ok) c[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    if (!ok) {
      ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + JsonKind(j));
      return;
    }
    if (ctx.colorNeedsAlpha && s.size() == 7) {
      ctx.Error(NeedsAlphaMessage(j));
      return;
    }
    v = Color(c[0], c[1], c[2], c[3]);
    return;
  }
  // Numbers below accepts three channels, so the missing alpha has to be caught before it.
  if (ctx.colorNeedsAlpha && j.is_array() && j.size() == 3) {
    ctx.Error(NeedsAlphaMessage(j));
    return;
  }
  if (!Numbers(j, 3, 4, "a colour [r, g, b] or [r, g, b, a] of numbers 0..1", ctx)) return;
  Color c(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f);
  // Numbers only made sure the channels are finite. The range is tested on a local colour, so v
  // changes only when all four pass.
  for (float x : {c.r, c.g, c.b, c.a})
    if (!(x >= 0.0f && x <= 1.0f)) {
      ctx.Error("colour channels go from 0 to 1, got " + j.dump());
      return;
    }
  v = c;
}

// Accepts a list or an object. Tangents left out of a list become 0; those left out of an object
// keep the defaults of a new Keyframe.
void LoadKeyframe(Keyframe& v, const Json& j, LoadContext& ctx) {
  if (j.is_array()) {
    if (!Numbers(j, 2, 4, "a key [time, value] or [time, value, inTangent, outTangent]", ctx)) return;
    // Three numbers pass the 2..4 check above but would give only one of the two tangents.
    if (j.size() == 3) {
      ctx.Error("a key has 2 numbers (time, value) or 4 (with both tangents), got " + j.dump());
      return;
    }
    v.time = j[0].get<float>();
    v.value = j[1].get<float>();
    v.inTangent = j.size() == 4 ? j[2].get<float>() : 0.0f;
    v.outTangent = j.size() == 4 ? j[3].get<float>() : 0.0f;
    return;
  }
  if (!j.is_object()) {
    ctx.Error("expected a key {\"time\", \"value\", \"inTangent\", \"outTangent\"}, got " + JsonKind(j));
    return;
  }
  Keyframe k;
  for (auto& [key, value] : j.items()) {
    float* dst = key == "time" ? &k.time
                 : key == "value" ? &k.value
                 : key == "inTangent" ? &k.inTangent
                 : key == "outTangent" ? &k.outTangent
                                         : nullptr;
    if (!dst) {
      ctx.Error("unknown key field '" + key + "' (a key has time, value, inTangent, outTangent)");
      continue;
    }
    // LoadFloat works on a double, so the member goes through d. Starting from its current value
    // means that a refused number writes the old value back.
    double d = *dst;
    FieldScope s(ctx, key);
    LoadFloat(d, std::numeric_limits<float>::max(), value, ctx);
    *dst = static_cast<float>(d);
  }
  if (!j.contains("time") || !j.contains("value")) ctx.Error("a key needs \"time\" and \"value\"");
  v = k;
}

namespace {
// The keys are collected in a local curve that replaces v only at the end, so a wrong order leaves
// v as it was. Times must strictly increase: 0, 1, 1 fails at key 2.
void LoadKeys(AnimationCurve& v, const Json& keys, LoadContext& ctx) {
  AnimationCurve c;
  c.keys.resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    FieldScope s(ctx, detail::IndexLabel(i));
    LoadKeyframe(c.keys[i], keys[i], ctx);
    // Evaluate walks the keys in order; an unsorted curve would give nonsense quietly.
    if (i > 0 && !(c.keys[i].time > c.keys[i - 1].time)) {
      ctx.Error("key times must increase; key " + std::to_string(i) + " is at " + std::to_string(c.keys[i].time) +
                " after " + std::to_string(c.keys[i - 1].time));
      return;
    }
  }
  v = std::move(c);
}
}  // namespace

void LoadCurve(AnimationCurve& v, const Json& j, LoadContext& ctx) {
  if (j.is_array()) {
    LoadKeys(v, j, ctx);
    return;
  }
  if (j.is_object()) {
    // contains() has to precede j["keys"], because indexing a const object with an absent key is
    // undefined.
    if (j.size() != 1 || !j.contains("keys") || !j["keys"].is_array()) {
      ctx.Error("an inline curve is a list of keys or {\"keys\": [...]}");
      return;
    }
    LoadKeys(v, j["keys"], ctx);
    return;
  }
  if (j.is_string()) {
    // The loaded curve is shared and const, so the field gets its own copy. A null result has
    // already been reported by LoadAsset.
    auto p = std::static_pointer_cast<const AnimationCurve>(ctx.LoadAsset(typeid(AnimationCurve), j.get<std::string>()));
    if (p) v = *p;
    return;
  }
  ctx.Error("expected a curve (a list of keys, or the name of a curve file), got " + JsonKind(j));
}

// object must point to an instance of type, since the registered fields are written through that
// untyped pointer.
void LoadStruct(std::type_index type, void* object, const Json& j, LoadContext& ctx) {
  const TypeInfo* info = TypeRegistry::Find(type);
  if (!info || info->kind != TypeInfo::Kind::Struct) {
    ctx.Error("the field's type " + CppName(type) + " is not a registered struct, so it cannot be set from a file");
    return;
  }
  if (!j.is_object()) {
    ctx.Error("expected an object of " + info->name + " fields, got " + JsonKind(j));
    return;
  }
  LoadFields(*info, object, j, ctx);
  // Scheduled after LoadFields, when the struct's own values have been read.
  ScheduleOnLoaded(*info, object, ctx);
}

// Carries a cloned struct's references over to the clone, field by field. Fields without a remap
// function are skipped, and an unregistered type is left alone.
void RemapStruct(std::type_index type, void* object, const CloneMap& map) {
  const TypeInfo* info = TypeRegistry::Find(type);
  if (!info) return;
  for (const FieldInfo& f : info->fields)
    if (f.remap) f.remap(object, map);
}

// Returns true only when there is a path to resolve. False covers both null, which means no
// reference and is not a mistake, and a value already reported.
bool ReferencePath(const Json& j, LoadContext& ctx, std::string& path) {
  if (j.is_null()) return false;
  if (!j.is_string() || j.get_ref<const std::string&>().empty()) {
    ctx.Error("expected a path (\"/Root/Child\", \"../Sibling\", \"Child\") or a template file, or null for none; got " +
              JsonKind(j));
    return false;
  }
  path = j.get<std::string>();
  return true;
}

}  // namespace detail

namespace {
std::shared_ptr<const AnimationCurve> LoadCurveFile(const std::string& name, LoadContext& ctx) {
  Json j;
  if (!ctx.ReadJson(name, j)) return nullptr;
  if (!j.is_object() || j.value("type", std::string()) != "AnimationCurve" || !j.contains("keys")) {
    ctx.Error("a curve file is {\"type\": \"AnimationCurve\", \"keys\": [[time, value], ...]}");
    return nullptr;
  }
  auto c = std::make_shared<AnimationCurve>();
  FieldScope s(ctx, "keys");
  // LoadCurve also accepts an object or a file name, so this check holds "keys" to a list. The 0
  // allows any length.
  if (!detail::CheckArray(j["keys"], 0, ctx)) return nullptr;
  detail::LoadCurve(*c, j["keys"], ctx);
  return c;
}
}  // namespace

void RegisterCoreTypes() {
  // The check lets this function be called again without registering the kind twice.
  if (!TypeRegistry::HasAssetKind(typeid(AnimationCurve)))
    TypeRegistry::RegisterAsset<AnimationCurve>("AnimationCurve", &LoadCurveFile);
}

}  // namespace engine
