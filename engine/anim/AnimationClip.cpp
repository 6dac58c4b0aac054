/*
 * Turns the JSON form of a clip into an AnimationClip and checks it strictly on the way. FromJson
 * reads the clip's own fields, then hands each track and each event to a helper that fills a local
 * value, which is moved into the clip only on success. The first problem ends the work: its
 * message goes to error and the caller gets null, never a half-read clip. Messages carry a path
 * that grows on the way down, such as "walk.tracks[1].x". Length has to be read before the events,
 * since their times are checked against it.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/CurveJson.h"
#include "engine/anim/JsonRead.h"

namespace engine {

namespace {

using animjson::Fail;

// Lets functions that return a clip report an error and leave in one statement, as the bool
// helpers do with Fail.
std::shared_ptr<AnimationClip> NoClip(std::string* error, const std::string& message) {
  Fail(error, message);
  return nullptr;
}

using animjson::OnlyFields;

// Fills t in place and may leave it partly filled when it returns false, so the caller must then
// drop it.
bool TrackFromJson(const nlohmann::json& j, const std::string& where, AnimationTrack& t, std::string* error) {
  if (!j.is_object()) return Fail(error, where + ": a track is an object");
  if (!OnlyFields(j, {"path", "property", "x", "y", "z"}, where, error)) return false;
  if (auto p = j.find("path"); p != j.end()) {
    if (!p->is_string()) return Fail(error, where + ".path: must be a string");
    t.path = p->get<std::string>();
  }
  auto prop = j.find("property");
  if (prop == j.end()) return Fail(error, where + ": missing field \"property\"");
  // A property that is not a string becomes an empty one here, because get would throw on it. It
  // then ends in the same error as an unknown word, which prints the value found.
  const std::string ps = prop->is_string() ? prop->get<std::string>() : std::string();
  if (ps == "position") t.property = AnimationTrack::Property::LocalPosition;
  else if (ps == "rotation") t.property = AnimationTrack::Property::LocalRotation;
  else return Fail(error, where + ".property: must be \"position\" or \"rotation\", got " + prop->dump());
  static const char* axes[3] = {"x", "y", "z"};
  for (int a = 0; a < 3; ++a) {
    auto c = j.find(axes[a]);
    if (c == j.end()) continue;
    if (!CurveFromJson(*c, where + "." + axes[a], t.axis[a], error)) return false;
    // Set only once the curve has been read, so a marked axis has a usable curve. An absent axis
    // stays unmarked and is no error unless all three are absent.
    t.hasAxis[a] = true;
  }
  if (!t.hasAxis[0] && !t.hasAxis[1] && !t.hasAxis[2]) return Fail(error, where + ": a track needs an x, y or z curve");
  return true;
}

// Both ends of the clip count as inside: with a length of 1, times 0 and 1 pass and 1.01 fails.
// Like the track reader, it may leave ev partly filled on failure.
bool EventFromJson(const nlohmann::json& j, const std::string& where, float length, AnimationEvent& ev,
                   std::string* error) {
  if (!j.is_object()) return Fail(error, where + ": an event is an object");
  if (!OnlyFields(j, {"time", "function", "int", "float", "bool", "string"}, where, error)) return false;
  auto t = j.find("time");
  if (t == j.end() || !t->is_number()) return Fail(error, where + ".time: missing or not a number");
  // An event past the end of the clip (or before its start) would never fire.
  if (!animjson::ReadFloat(*t, ev.time) || ev.time < 0 || ev.time > length)
    return Fail(error, where + ".time: must lie within the clip (0 to " + std::to_string(length) + " s)");
  auto f = j.find("function");
  // The order of these tests matters: the iterator must be valid before it is read, and the value
  // a string before get is called.
  if (f == j.end() || !f->is_string() || f->get<std::string>().empty())
    return Fail(error, where + ".function: missing or not a name");
  ev.function = f->get<std::string>();
  // Counts the argument fields present. Each block overwrites the kind, so an event with both
  // "int" and "float" would keep only the later kind; the count of 2 rejects it instead. With
  // none, the kind stays None.
  int args = 0;
  if (auto a = j.find("int"); a != j.end()) {
    if (!animjson::ReadInt(*a, ev.arg.intValue)) return Fail(error, where + ".int: must be a whole number within int range");
    ev.arg.kind = AnimationEventArg::Kind::Int;
    ++args;
  }
  if (auto a = j.find("float"); a != j.end()) {
    if (!animjson::ReadFloat(*a, ev.arg.floatValue)) return Fail(error, where + ".float: must be a number within float range");
    ev.arg.kind = AnimationEventArg::Kind::Float;
    ++args;
  }
  if (auto a = j.find("bool"); a != j.end()) {
    if (!a->is_boolean()) return Fail(error, where + ".bool: must be true or false");
    ev.arg.kind = AnimationEventArg::Kind::Bool;
    ev.arg.boolValue = a->get<bool>();
    ++args;
  }
  if (auto a = j.find("string"); a != j.end()) {
    if (!a->is_string()) return Fail(error, where + ".string: must be a string");
    ev.arg.kind = AnimationEventArg::Kind::String;
    ev.arg.stringValue = a->get<std::string>();
    ++args;
  }
  if (args > 1) return Fail(error, where + ": an event passes at most one argument");
  return true;
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& json, const std::string& name,
                                                       const std::string& where, std::string* error) {
  if (!json.is_object()) return NoClip(error, where + ": a clip is an object");
  if (!OnlyFields(json, {"length", "loop", "tracks", "events"}, where, error)) return nullptr;
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  // An absent length or loop keeps the default of the struct, 1 second and no loop. A length of 0
  // is accepted, and then events can only lie at time 0.
  if (auto l = json.find("length"); l != json.end()) {
    if (!animjson::ReadFloat(*l, clip->length) || clip->length < 0)
      return NoClip(error, where + ".length: must be a number >= 0 within float range");
  }
  if (auto l = json.find("loop"); l != json.end()) {
    if (!l->is_boolean()) return NoClip(error, where + ".loop: must be true or false");
    clip->loop = l->get<bool>();
  }
  if (auto tr = json.find("tracks"); tr != json.end()) {
    if (!tr->is_array()) return NoClip(error, where + ".tracks: must be a list");
    for (size_t i = 0; i < tr->size(); ++i) {
      AnimationTrack t;
      if (!TrackFromJson((*tr)[i], where + ".tracks[" + std::to_string(i) + "]", t, error)) return nullptr;
      clip->tracks.push_back(std::move(t));
    }
  }
  if (auto ev = json.find("events"); ev != json.end()) {
    if (!ev->is_array()) return NoClip(error, where + ".events: must be a list");
    for (size_t i = 0; i < ev->size(); ++i) {
      AnimationEvent e;
      if (!EventFromJson((*ev)[i], where + ".events[" + std::to_string(i) + "]", clip->length, e, error))
        return nullptr;
      clip->events.push_back(std::move(e));
    }
    // Files may list events in any order, but the clip promises them by time. The stable sort
    // keeps file order for equal times: A at 0.4, B at 0.1 and C at 0.4 become B, A, C.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  return clip;
}

}  // namespace engine
