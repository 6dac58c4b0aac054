#pragma once
// Keyframed motion of the child transforms of an animated object, and the
// events that the motion raises at given clip times.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Curve.h"

namespace engine {

// The value an animation event passes to its operation; the kind says which field is meant.
struct AnimationEventArg {
  enum class Kind { None, Int, Float, Bool, String };
  Kind kind = Kind::None;
  int intValue = 0;
  float floatValue = 0;
  bool boolValue = false;
  std::string stringValue;
};

// At `time` seconds into the clip, call the bound operation `function` on the animated object.
struct AnimationEvent {
  float time = 0;
  std::string function;
  AnimationEventArg arg;
};

// One animated property of one transform. A missing axis curve leaves that axis as it is.
struct AnimationTrack {
  enum class Property { LocalPosition, LocalRotation /* Euler degrees */ };
  std::string path;  // child path from the animated object ("Spine/Arm"); empty: the object itself
  Property property = Property::LocalRotation;
  AnimationCurve axis[3];                   // x, y, z over clip time
  bool hasAxis[3] = {false, false, false};  // which of the three curves are authored
};

// One motion: tracks of child transforms and timed events, played once or in a loop.
struct AnimationClip {
  std::string name;
  float length = 1;  // seconds of one pass
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time

  // Builds a clip from JSON:
  //   {"length": 1, "loop": true,
  //    "tracks": [{"path": "Spine", "property": "rotation" | "position", "x": curve, "y": curve, "z": curve}],
  //    "events": [{"time": 0.4, "function": "Charge", "int" | "float" | "bool" | "string": value}]}
  // where names the clip in errors.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json, const std::string& name,
                                                 const std::string& where, std::string* error);
};

}  // namespace engine
