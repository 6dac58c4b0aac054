// Controller files:
//   {"parameters": [{"name": "Run", "type": "int", "default": 0}, {"name": "Drop", "type": "bool"}],
//    "clips": {"Run": <clip, see AnimationClip.h>, ...},
//    "states": [{"name": "Idle", "clip": "Idle", "speed": 1}, ...],
//    "defaultState": "Idle",                       (the first state when absent)
//    "transitions": [{"from": "Idle" | "Any", "to": "Run", "exitTime": 0.9,
//                     "conditions": [{"parameter": "Run", "mode": "equals", "value": 1}]}]}
// Condition modes: "equals", "notEqual", "greater", "less" (int parameters, with
// "value"), "true", "false" (bool parameters).
#include "engine/anim/AnimatorController.h"

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>
#include "engine/anim/JsonRead.h"
#include "engine/assets/JsonFile.h"

namespace engine {

namespace {

using json = nlohmann::json;
using ControllerPtr = std::shared_ptr<AnimatorController>;

using animjson::Fail;

using animjson::OnlyFields;

// An absent field, a non-string and an empty string each fail with a message of their own, and out
// is written only on success. State names pass through here, so no loaded state is called "", the
// text Animator::currentStateName returns when there is no state.
bool ReadName(const json& obj, const char* field, const std::string& where, std::string& out, std::string* error) {
  auto it = obj.find(field);
  if (it == obj.end()) return Fail(error, where + ": missing field \"" + field + "\"");
  if (!it->is_string() || it->get<std::string>().empty())
    return Fail(error, where + "." + field + ": must be a non-empty string");
  out = it->get<std::string>();
  return true;
}

// Appends to c in file order, and that order matters: a parameter's position becomes the index
// kept in conditions and the slot of its value in each Animator. It must finish before any
// condition is read.
bool ReadParameters(const json& j, const std::string& where, AnimatorController& c, std::string* error) {
  if (!j.is_array()) return Fail(error, where + ": must be a list");
  for (size_t i = 0; i < j.size(); ++i) {
    const json& p = j[i];
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (!p.is_object()) return Fail(error, at + ": a parameter is an object");
    if (!OnlyFields(p, {"name", "type", "default"}, at, error)) return false;
    AnimatorParameter param;
    if (!ReadName(p, "name", at, param.name, error)) return false;
    // The search covers only the parameters appended so far, which is enough to catch a repeat.
    // FindParameter returns the first match, so a second entry of the same name could never be
    // reached by name.
    if (c.FindParameter(param.name) >= 0) return Fail(error, at + ".name: \"" + param.name + "\" is declared twice");
    std::string type;
    if (!ReadName(p, "type", at, type, error)) return false;
    // Without a default the member initialisers of AnimatorParameter stand: 0 for an int, false
    // for a bool.
    auto d = p.find("default");
    if (type == "int") {
      param.type = AnimatorParameter::Type::Int;
      if (d != p.end()) {
        if (!animjson::ReadInt(*d, param.defaultInt))
          return Fail(error, at + ".default: must be a whole number within int range");
      }
    } else if (type == "bool") {
      param.type = AnimatorParameter::Type::Bool;
      if (d != p.end()) {
        if (!d->is_boolean()) return Fail(error, at + ".default: must be true or false");
        param.defaultBool = d->get<bool>();
      }
    } else {
      return Fail(error, at + ".type: must be \"int\" or \"bool\", got \"" + type + "\"");
    }
    c.parameters.push_back(std::move(param));
  }
  return true;
}

// Resolves the parameter name to an index once, at load time. Animator::Holds then uses that index
// on its value list without a bounds check, so an unresolved name has to fail here.
bool ReadCondition(const json& j, const std::string& at, const AnimatorController& c, AnimatorCondition& cond,
                   std::string* error) {
  if (!j.is_object()) return Fail(error, at + ": a condition is an object");
  if (!OnlyFields(j, {"parameter", "mode", "value"}, at, error)) return false;
  std::string name, mode;
  if (!ReadName(j, "parameter", at, name, error) || !ReadName(j, "mode", at, mode, error)) return false;
  cond.parameter = c.FindParameter(name);
  if (cond.parameter < 0) return Fail(error, at + ".parameter: no parameter named \"" + name + "\"");
  static const std::map<std::string, AnimatorCondition::Mode> modes = {
      {"equals", AnimatorCondition::Mode::Equals}, {"notEqual", AnimatorCondition::Mode::NotEqual},
      {"greater", AnimatorCondition::Mode::Greater}, {"less", AnimatorCondition::Mode::Less},
      {"true", AnimatorCondition::Mode::True}, {"false", AnimatorCondition::Mode::False}};
  auto m = modes.find(mode);
  if (m == modes.end())
    return Fail(error, at + ".mode: must be equals, notEqual, greater, less, true or false, got \"" + mode + "\"");
  cond.mode = m->second;
  // Mode and parameter type must agree. Animators store bools as 0 or 1 among the ints, so a
  // mismatch would still compare and give an answer at run time. With a bool "Drop", mode "equals"
  // gives boolMode false and boolParam true, and the condition is refused.
  const bool boolMode = cond.mode == AnimatorCondition::Mode::True || cond.mode == AnimatorCondition::Mode::False;
  const bool boolParam = c.parameters[static_cast<size_t>(cond.parameter)].type == AnimatorParameter::Type::Bool;
  if (boolMode != boolParam)
    return Fail(error, at + ".mode: \"" + mode + "\" does not apply to the " + (boolParam ? "bool" : "int") +
                           " parameter \"" + name + "\"");
  auto v = j.find("value");
  if (boolMode) {
    if (v != j.end()) return Fail(error, at + ".value: a bool condition takes no value");
  } else {
    if (v == j.end() || !animjson::ReadInt(*v, cond.threshold))
      return Fail(error, at + ".value: missing or not a whole number within int range");
  }
  return true;
}

// Needs the complete parameter and state lists in c, since names are turned into indices here.
// File order is kept because Animator::Advance takes the first transition that holds within each
// of its two passes, any-state and then current state.
bool ReadTransitions(const json& j, const std::string& where, AnimatorController& c, std::string* error) {
  if (!j.is_array()) return Fail(error, where + ": must be a list");
  for (size_t i = 0; i < j.size(); ++i) {
    const json& t = j[i];
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (!t.is_object()) return Fail(error, at + ": a transition is an object");
    if (!OnlyFields(t, {"from", "to", "exitTime", "conditions"}, at, error)) return false;
    AnimatorTransition tr;
    std::string from, to;
    if (!ReadName(t, "from", at, from, error) || !ReadName(t, "to", at, to, error)) return false;
    // "Any" is matched before the state lookup and leaves tr.from at its initial kAnyState, even
    // if a state bears that name. As a target, "Any" is looked up like other names.
    if (from != "Any") {
      tr.from = c.FindState(from);
      // FindState reports a miss as -1, the same value as kAnyState. Without this check a misspelt
      // source would turn into a transition that leaves every state.
      if (tr.from < 0) return Fail(error, at + ".from: no state named \"" + from + "\"");
    }
    tr.to = c.FindState(to);
    if (tr.to < 0) return Fail(error, at + ".to: no state named \"" + to + "\"");
    if (auto e = t.find("exitTime"); e != t.end()) {
      // On a looping clip of 2 seconds, 0.9 is reached 1.8 seconds into each pass, while 2.5 is
      // reached once, after two whole passes and half of the third.
      if (!animjson::ReadFloat(*e, tr.exitTime) || tr.exitTime < 0)
        return Fail(error, at + ".exitTime: must be a number >= 0 within float range");
      // The flag records that the field was present; exitTime alone cannot tell, as it starts at
      // 1.
      tr.hasExitTime = true;
    }
    // An empty list counts the same as no list, so such a transition still needs an exit time to
    // be accepted.
    if (auto cs = t.find("conditions"); cs != t.end()) {
      if (!cs->is_array()) return Fail(error, at + ".conditions: must be a list");
      for (size_t k = 0; k < cs->size(); ++k) {
        AnimatorCondition cond;
        if (!ReadCondition((*cs)[k], at + ".conditions[" + std::to_string(k) + "]", c, cond, error)) return false;
        tr.conditions.push_back(cond);
      }
    }
    // Without either it would fire on every update and the state machine would never settle.
    if (tr.conditions.empty() && !tr.hasExitTime) return Fail(error, at + ": a transition needs conditions or an exit time");
    c.transitions.push_back(std::move(tr));
  }
  return true;
}

}  // namespace

// Exact, case-sensitive search that returns the first match. It also serves the loader while the
// list is still growing, and then sees only the entries added so far.
int AnimatorController::FindParameter(const std::string& parameterName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  return -1;
}

// The same search over states. The loader relies on the -1 both to accept a new state name and to
// reject an unknown reference.
int AnimatorController::FindState(const std::string& stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

// Parses the file, then leaves all checking of its content to FromJson, with the path as the
// prefix of its messages. An unreadable file and malformed JSON are reported differently.
ControllerPtr AnimatorController::Load(const std::string& path, std::string* error) {
  json j;
  std::string problem;
  switch (ReadJsonFile(path, j, problem)) {
    case JsonFileStatus::Ok: break;
    case JsonFileStatus::CannotOpen:
      Fail(error, path + ": cannot open the animator controller: " + problem);
      return nullptr;
    case JsonFileStatus::Malformed: Fail(error, path + ": not valid JSON (" + problem + ")"); return nullptr;
  }
  ControllerPtr c = FromJson(j, path, error);
  if (c) c->name = path;
  return c;
}

// The sections are read in dependency order, whatever their order in the file: states look up
// clips, and defaultState and transitions look up states and parameters. The first error ends the
// load with null, and the half-built controller is released with its shared_ptr.
ControllerPtr AnimatorController::FromJson(const json& j, const std::string& source, std::string* error) {
  // For errors found in this function itself. Where a helper has already been handed error, the
  // code returns nullptr directly so that the helper's message is not replaced.
  auto fail = [&](const std::string& message) -> ControllerPtr {
    Fail(error, message);
    return nullptr;
  };
  if (!j.is_object()) return fail(source + ": an animator controller is an object");
  if (!OnlyFields(j, {"parameters", "clips", "states", "defaultState", "transitions"}, source, error)) return nullptr;
  auto c = std::make_shared<AnimatorController>();
  c->name = source;
  if (auto p = j.find("parameters"); p != j.end())
    if (!ReadParameters(*p, source + ": parameters", *c, error)) return nullptr;

  // Clip names matter only during loading. States naming the same clip share one object through
  // their pointers, and a clip that no state uses is still parsed, then released when this map
  // goes.
  std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
  if (auto cl = j.find("clips"); cl != j.end()) {
    if (!cl->is_object()) return fail(source + ": clips: must be an object of named clips");
    for (auto it = cl->begin(); it != cl->end(); ++it) {
      auto clip = AnimationClip::FromJson(*it, it.key(), source + ": clips." + it.key(), error);
      if (!clip) return nullptr;
      clips[it.key()] = std::move(clip);
    }
  }

  auto st = j.find("states");
  // At least one state is required, so the initial defaultState of 0 is a valid index when the
  // field is absent.
  if (st == j.end() || !st->is_array() || st->empty()) return fail(source + ": states: must be a list of at least one state");
  for (size_t i = 0; i < st->size(); ++i) {
    const json& s = (*st)[i];
    const std::string at = source + ": states[" + std::to_string(i) + "]";
    if (!s.is_object()) return fail(at + ": a state is an object");
    if (!OnlyFields(s, {"name", "clip", "speed"}, at, error)) return nullptr;
    AnimatorState state;
    if (!ReadName(s, "name", at, state.name, error)) return nullptr;
    if (c->FindState(state.name) >= 0) return fail(at + ".name: \"" + state.name + "\" is declared twice");
    // Leaving the clip out is allowed and keeps the pointer null, but an unknown name is an error;
    // otherwise a typing slip would pass for a state without motion.
    if (auto cl = s.find("clip"); cl != s.end()) {
      if (!cl->is_string()) return fail(at + ".clip: must be the name of a clip");
      auto found = clips.find(cl->get<std::string>());
      if (found == clips.end()) return fail(at + ".clip: no clip named \"" + cl->get<std::string>() + "\"");
      state.clip = found->second;
    }
    // Zero and negative speeds are accepted. If the animator's own speed is positive, 0 holds the
    // clip still and -1 plays it in reverse.
    if (auto sp = s.find("speed"); sp != s.end()) {
      // Checked as the float it is kept in: 1e39 would be infinity and stall the clip's clock.
      if (!animjson::ReadFloat(*sp, state.speed)) return fail(at + ".speed: must be a number within float range");
    }
    c->states.push_back(std::move(state));
  }

  // A miss must be refused here, because Animator::Bind clamps the index: -1 would become 0 and
  // quietly start the first state.
  if (auto d = j.find("defaultState"); d != j.end()) {
    if (!d->is_string()) return fail(source + ": defaultState: must be a state name");
    c->defaultState = c->FindState(d->get<std::string>());
    if (c->defaultState < 0) return fail(source + ": defaultState: no state named \"" + d->get<std::string>() + "\"");
  }
  // With states Idle and Run in that order, "to": "Run" is stored as 1, so reordering the finished
  // list would redirect transitions.
  if (auto t = j.find("transitions"); t != j.end())
    if (!ReadTransitions(*t, source + ": transitions", *c, error)) return nullptr;
  return c;
}

}  // namespace engine
