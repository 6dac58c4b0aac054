#pragma once
// Reading authored AnimationCurves from JSON, in the form that scene files use:
// a list of keys (or {"keys": [...]}), each either [time, value],
// [time, value, inTangent, outTangent] or an object {"time", "value",
// "inTangent", "outTangent"} (tangents default to 0, a flat key). Key times
// must increase. Curve files are an asset kind of the scene loader.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Curve.h"

namespace engine {

// Reads a curve; where names the value in errors ("run.json: clips.Run.tracks[0].x").
bool CurveFromJson(const nlohmann::json& json, const std::string& where, AnimationCurve& out, std::string* error);

}  // namespace engine
