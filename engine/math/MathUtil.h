#pragma once
// Scalar helpers and the critically damped smooth-damp.
#include "engine/math/Vec3.h"

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// Clamps v to [lo, hi].
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Clamps v to [0, 1].
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Linear interpolation, t clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Where v lies between a and b, clamped to [0, 1].
constexpr float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// Moves current towards target by at most maxDelta.
float MoveTowards(float current, float target, float maxDelta);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
// Wraps an angle in degrees into [0, 360).
float Repeat360(float degrees);

// Critically damped spring towards target. velocity is the caller's state and
// is updated; smoothTime is roughly the time to reach the target. The
// closed-form step is approximated by the usual rational fit of exp(-x), and
// the result never overshoots the target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
// The same, per component of a vector, with the speed limit on the whole vector.
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = 1e30f);

}  // namespace engine
