/*
 * Supplies the arithmetic behind motion: stepping and easing of numbers, vectors and rotations,
 * angle wrapping, a seeded random stream and curve evaluation. The rotation helpers build on each
 * other: RotateTowards measures with Angle and moves by Slerp, which hands close pairs to Lerp,
 * while LookRotation ends in FromBasis. Rotating a vector and reading Euler angles assume a unit
 * quaternion. Random keeps its state between calls; SmoothDamp keeps its velocity in the caller's
 * variable, which must be passed back at each step.
 */
#include <algorithm>

#include "engine/math/Curve.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/math/Random.h"

namespace engine {

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float m = d.Magnitude();
  // A negative maxDelta passes the first test and moves away from the target; the zero test then
  // keeps d / m from dividing by zero.
  if (m <= maxDelta || m == 0.0f) return target;
  return current + d / m * maxDelta;
}

Vec3 ClampMagnitude(Vec3 v, float maxLength) {
  float sq = v.SqrMagnitude();
  if (sq > maxLength * maxLength) return v.Normalized() * maxLength;
  return v;
}

float Angle(Vec3 from, Vec3 to) {
  float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the ratio just past 1, where acos returns NaN.
  return std::acos(Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float Repeat360(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative remainder such as -1e-6 rounds to exactly 360 in the addition above, so it
  // becomes 0 to keep the result below 360.
  return r >= 360.0f ? 0.0f : r;
}

float DeltaAngle(float current, float target) {
  // From 350 to 10 gives 20; from 10 to 350 gives 340, returned as -20. Exactly half a turn stays
  // +180.
  float d = Repeat360(target - current);
  return d > 180.0f ? d - 360.0f : d;
}

namespace {
// The spring's stiffness for a smooth time, which is kept above zero.
float SpringOmega(float& smoothTime) {
  // Written back through the reference, so the caller's later maxSpeed * smoothTime uses the same
  // floor. SpringOmega must therefore run before that product.
  smoothTime = std::max(0.0001f, smoothTime);
  return 2.0f / smoothTime;
}
// exp(-omega * dt) by its rational fit: cheaper, and exact enough for a frame.
float SpringDecay(float omega, float deltaTime) {
  // With smoothTime 0.1 and a step of 0.016, x is 0.32 and the fit gives 0.7263 against an exact
  // 0.7261.
  float x = omega * deltaTime;
  return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}
}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  float omega = SpringOmega(smoothTime);
  float decay = SpringDecay(omega, deltaTime);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  // Caps the speed by shortening the distance the spring sees: with maxSpeed 10 and smoothTime
  // 0.5, a target 20 away pulls as if it were 5 away. originalTo keeps the real target for the
  // overshoot test.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot: a critically damped spring arrives, it does not pass.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : 0.0f;
  }
  return output;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
  float omega = SpringOmega(smoothTime);
  float decay = SpringDecay(omega, deltaTime);
  Vec3 change = current - target;
  Vec3 originalTo = target;
  // Limits the length of the whole offset rather than each axis, so the direction of travel is
  // kept.
  change = ClampMagnitude(change, maxSpeed * smoothTime);
  target = current - change;
  Vec3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  Vec3 output = target + (change + temp) * decay;
  if (Dot(originalTo - current, output - originalTo) > 0.0f) {
    output = originalTo;
    velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : Vec3::Zero();
  }
  return output;
}

// ---- Quaternions ----

Quat Quat::Euler(Vec3 d) {
  float hx = d.x * kDeg2Rad * 0.5f, hy = d.y * kDeg2Rad * 0.5f, hz = d.z * kDeg2Rad * 0.5f;
  Quat qx{std::sin(hx), 0, 0, std::cos(hx)};
  Quat qy{0, std::sin(hy), 0, std::cos(hy)};
  Quat qz{0, 0, std::sin(hz), std::cos(hz)};
  // Turns about z first, then x, then y. EulerAngles undoes exactly this order, so the two must
  // change together.
  return qy * qx * qz;
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 a = axis.Normalized();
  if (a.SqrMagnitude() == 0.0f) return Identity();
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::Normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return Identity();
  return {x / m, y / m, z / m, w / m};
}

static Quat FromBasis(Vec3 c0, Vec3 c1, Vec3 c2) {
  // Columns are the rotated x, y and z axes.
  float m00 = c0.x, m10 = c0.y, m20 = c0.z;
  float m01 = c1.x, m11 = c1.y, m21 = c1.z;
  float m02 = c2.x, m12 = c2.y, m22 = c2.z;
  // The branches solve for a component that is well away from zero, since the others are divided
  // by it (s is four times that component). The identity has trace 3, so s = 4 and w = 1; a half
  // turn about x has trace -1 and takes the second branch with x = 1.
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrMagnitude() == 0.0f) return Identity();
  Vec3 r = Cross(up, f);
  if (r.SqrMagnitude() < 1e-10f) {
    // Forward is parallel to up: any right axis at a right angle will do.
    r = Cross(std::fabs(f.x) < 0.9f ? Vec3::Right() : Vec3::Forward(), f);
    r = Cross(f, r);
  }
  r = r.Normalized();
  Vec3 u = Cross(f, r);
  return FromBasis(r, u, f);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  float d = Dot(a, b);
  if (d < -0.999999f) {
    // Opposite directions have no cross product to serve as axis, so any perpendicular one is
    // used; Up takes over when a lies along Right.
    Vec3 axis = Cross(Vec3::Right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Cross(Vec3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vec3 c = Cross(a, b);
  // The cross product and 1 + cosine are in the ratio of the half angle's sine and cosine. At 90
  // degrees both are 1, which normalises to a half angle of 45.
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Vec3 Quat::EulerAngles() const {
  float r02 = 2 * (x * z + w * y), r22 = 1 - 2 * (x * x + y * y);
  float r10 = 2 * (x * y + w * z), r11 = 1 - 2 * (x * x + z * z);
  float r12 = 2 * (y * z - w * x);
  float r00 = 1 - 2 * (y * y + z * z), r20 = 2 * (x * z - w * y);
  float sp = Clamp(-r12, -1.0f, 1.0f);
  float pitch = std::asin(sp);
  float yaw, roll;
  if (std::fabs(sp) > 0.9999f) {
    // Looking straight up or down: yaw and roll turn about the same axis.
    roll = 0;
    yaw = std::atan2(-r20, r00);
  } else {
    yaw = std::atan2(r02, r22);
    roll = std::atan2(r10, r11);
  }
  return {Repeat360(pitch * kRad2Deg), Repeat360(yaw * kRad2Deg), Repeat360(roll * kRad2Deg)};
}

Vec3 Quat::operator*(Vec3 v) const {
  Vec3 q{x, y, z};
  Vec3 t = Cross(q, v) * 2.0f;
  return v + t * w + Cross(q, t);
}

float Angle(Quat a, Quat b) {
  float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  // q and -q are the same rotation, hence the absolute value. Differences below about 0.16 degrees
  // count as zero, which makes RotateTowards finish on its target.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat Lerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
              a.w + (b.w - a.w) * t}
      .Normalized();
}

Quat Slerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  float d = Dot(a, b);
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // Rotations less than about 3.6 degrees apart have a sine near zero, which would make the
  // weights below inaccurate.
  if (d > 0.9995f) return Lerp(a, b, t);
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .Normalized();
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

// ---- Random: splitmix64, small, fast and good enough for gameplay ----

uint64_t Random::state_ = 0x9E3779B97F4A7C15ull;

void Random::Seed(uint64_t seed) { state_ = seed; }

uint64_t Random::Next() {
  // Adding an odd constant visits all 2^64 states before repeating, so any seed works, zero
  // included.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened before subtracting, because the distance between two ints can exceed the range of int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>(Next() % span));
}

// Keeps the top 24 bits, which a float holds exactly, and divides by their largest value, so both
// 0 and 1 can occur.
float Random::Value() { return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1); }

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace engine

// ---- curves ----
namespace engine {

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  size_t i = 1;
  while (i < keys.size() && keys[i].time < t) ++i;
  const Keyframe& a = keys[i - 1];
  const Keyframe& b = keys[i];
  float dt = b.time - a.time;
  if (dt <= 0.0f) return b.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // Tangents are slopes per unit of time while s runs from 0 to 1, so they are scaled by dt. On a
  // line from (0, 0) to (2, 10) the slope is 5; at t = 1 the tangent terms are 1.25 and -1.25,
  // leaving 5.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Two keys at the same time would divide by zero, so their slope is 0.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve{{{t0, v0, 0, slope}, {t1, v1, slope, 0}}};
}

AnimationCurve AnimationCurve::Constant(float v) { return AnimationCurve{{{0, v, 0, 0}, {1, v, 0, 0}}}; }

}  // namespace engine
