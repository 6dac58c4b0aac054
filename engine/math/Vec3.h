#pragma once
// Three floats: positions, directions, scales, Euler angles in degrees.
//
// World axes: +x right, +y up, +z forward (the course runs along +z). A positive
// yaw turns +z towards +x, a positive pitch tilts +z downwards: the frame is
// left-handed, and the renderer flips z when it builds the view matrix.
#include <cmath>

namespace engine {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Down() { return {0, -1, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Back() { return {0, 0, -1}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  static constexpr Vec3 Left() { return {-1, 0, 0}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;

  // Length of the vector.
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Squared length; cheaper when only comparing.
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  // Unit vector in the same direction, or zero for a (near) zero vector.
  Vec3 Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Zero();
  }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// Dot product.
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Cross product (a x b), with the component formula of a right-handed basis.
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Component-wise product (scales).
constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// Distance between two points.
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }
// Linear interpolation, t clamped to [0, 1].
Vec3 Lerp(Vec3 a, Vec3 b, float t);
// Linear interpolation without clamping t.
constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
// Reflects a direction off the plane with the given unit normal.
constexpr Vec3 Reflect(Vec3 dir, Vec3 normal) { return dir - normal * (2.0f * Dot(dir, normal)); }
// Moves current towards target by at most maxDelta.
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
// Vector with its length limited to maxLength.
Vec3 ClampMagnitude(Vec3 v, float maxLength);
// Unsigned angle in degrees between two directions.
float Angle(Vec3 from, Vec3 to);

}  // namespace engine
