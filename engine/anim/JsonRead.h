#pragma once
// Small helpers shared by the animation layer's file readers (curves, clips,
// controllers): every mistake becomes one message naming where it is.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::animjson {

// Stores message in *error (when asked for) and returns false.
inline bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// False, with a message, when obj has a key outside allowed (a typo would otherwise be ignored).
inline bool OnlyFields(const nlohmann::json& obj, std::initializer_list<const char*> allowed, const std::string& where,
                       std::string* error) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) return Fail(error, where + ": unknown field \"" + it.key() + "\"");
  }
  return true;
}

// Reads a number that the animation keeps as a float. The check is made in
// float: a double such as 1e39 is finite but becomes infinity once stored.
inline bool ReadFloat(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
  out = static_cast<float>(d);
  return true;
}

// Reads a whole number that the animation keeps as an int, refusing one that
// would wrap (read wide first, so 4294967297 is not taken for 1).
inline bool ReadInt(const nlohmann::json& v, int& out) {
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(v.get<uint64_t>());
    return true;
  }
  if (!v.is_number_integer()) return false;
  const int64_t n = v.get<int64_t>();
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(n);
  return true;
}

}  // namespace engine::animjson
