#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"

#include "engine/input/Input.h"

namespace engine {

namespace {

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// A value for a message: scalars as written, lists and objects by kind (they may
// be huge, or nested deeper than a recursive dump can go).
std::string Shown(const nlohmann::json& v) {
  if (v.is_array()) return "a list";
  if (v.is_object()) return "an object";
  return v.dump();
}

bool ReadNumber(const nlohmann::json& entry, const char* field, const std::string& where, float& out,
                std::string* error) {
  auto it = entry.find(field);
  if (it == entry.end()) return Fail(error, where + ": missing field \"" + field + "\"");
  if (!it->is_number()) return Fail(error, where + ": field \"" + field + "\" must be a number, got " + Shown(*it));
  double v = it->get<double>();
  // A pixel position beyond float range would turn into infinity.
  if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
    return Fail(error, where + ": field \"" + field + "\" is out of range, got " + it->dump());
  out = static_cast<float>(v);
  return true;
}

bool ReadEvent(const nlohmann::json& entry, const std::string& where, InputScript::Event& ev, std::string* error) {
  if (!entry.is_object()) return Fail(error, where + ": must be an object, got " + Shown(entry));
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const std::string& k = it.key();
    if (k != "frame" && k != "type" && k != "x" && k != "y")
      return Fail(error, where + ": unknown field \"" + k + "\"");
  }
  auto f = entry.find("frame");
  if (f == entry.end()) return Fail(error, where + ": missing field \"frame\"");
  // Read wide and checked against long, the frame counter's type, which is 32 bits on some phones.
  if (!f->is_number_integer() || f->get<long long>() < 0 ||
      f->get<long long>() > static_cast<long long>(std::numeric_limits<long>::max()))
    return Fail(error, where + ": field \"frame\" must be a whole number from 0 to " +
                           std::to_string(std::numeric_limits<long>::max()) + ", got " + Shown(*f));
  ev.frame = static_cast<long>(f->get<long long>());

  auto t = entry.find("type");
  if (t == entry.end()) return Fail(error, where + ": missing field \"type\"");
  const std::string type = t->is_string() ? t->get<std::string>() : std::string();
  if (type == "down") ev.type = InputScript::Type::Down;
  else if (type == "move") ev.type = InputScript::Type::Move;
  else if (type == "up") ev.type = InputScript::Type::Up;
  else return Fail(error, where + ": field \"type\" must be \"down\", \"move\" or \"up\", got " + Shown(*t));

  return ReadNumber(entry, "x", where, ev.x, error) && ReadNumber(entry, "y", where, ev.y, error);
}

}  // namespace

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
  nlohmann::json j;
  std::string problem;
  // The script is read two levels deep and nested values are named by kind, never
  // walked, so deep nesting costs nothing here and gets its own message per entry.
  switch (ReadJsonFile(path, j, problem, kMaxScriptBytes, std::numeric_limits<int>::max())) {
    case JsonFileStatus::Ok: return FromJson(j, path, error);
    case JsonFileStatus::CannotOpen: Fail(error, path + ": cannot open the input script: " + problem); break;
    case JsonFileStatus::Malformed: Fail(error, path + ": not valid JSON (" + problem + ")"); break;
  }
  return std::nullopt;
}

std::optional<InputScript> InputScript::FromJson(const nlohmann::json& json, const std::string& source,
                                                 std::string* error) {
  InputScript script;
  const nlohmann::json* list = &json;
  if (json.is_object()) {
    for (auto it = json.begin(); it != json.end(); ++it)
      if (it.key() != "seed" && it.key() != "events") {
        Fail(error, source + ": unknown field \"" + it.key() + "\": an input script is a list of events, or a recorded run {\"seed\": K, \"events\": [...]}");
        return std::nullopt;
      }
    auto seed = json.find("seed");
    if (seed != json.end()) {
      if (!seed->is_number_unsigned()) {
        Fail(error, source + ": field \"seed\" must be a whole number >= 0, got " + Shown(*seed));
        return std::nullopt;
      }
      script.seed_ = seed->get<uint64_t>();
    }
    auto events = json.find("events");
    if (events == json.end()) {
      Fail(error, source + ": missing field \"events\"");
      return std::nullopt;
    }
    list = &*events;
  }
  if (!list->is_array()) {
    Fail(error, source + ": an input script is a list of events, or an object with a seed and a list of events");
    return std::nullopt;
  }
  script.events_.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    Event ev;
    if (!ReadEvent((*list)[i], source + ": entry " + std::to_string(i), ev, error)) return std::nullopt;
    script.events_.push_back(ev);
  }
  // Recordings are written in order, but a hand-edited script may not be; within a
  // frame the file order is the order of the events.
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return script;
}

void InputScript::Apply(long frame) const {
  auto it = std::lower_bound(events_.begin(), events_.end(), frame,
                             [](const Event& e, long f) { return e.frame < f; });
  for (; it != events_.end() && it->frame == frame; ++it) {
    switch (it->type) {
      case Type::Down: Input::OnPointerDown(it->x, it->y); break;
      case Type::Move: Input::OnPointerMove(it->x, it->y); break;
      case Type::Up: Input::OnPointerUp(it->x, it->y); break;
    }
  }
}

}  // namespace engine
