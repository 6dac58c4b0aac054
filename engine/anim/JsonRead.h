#pragma once
// Small helpers shared by the animation layer's file readers (curves, clips,
// controllers): every mistake becomes one message naming where it is.
#include <initializer_list>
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

}  // namespace engine::animjson
