#pragma once
// Rotations as unit quaternions, and Euler angles in degrees.
//
// Euler angles are (pitch, yaw, roll) = rotations about x, y and z. One order
// is used everywhere: roll about z first, then pitch about x, then yaw about
// world up, i.e. q = Yaw(y) * Pitch(x) * Roll(z). Euler() returns pitch and
// yaw in [0, 360) and roll in [0, 360), so a round trip may wrap angles.
#include "engine/math/Vec3.h"

namespace engine {

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  // The identity rotation.
  static constexpr Quat Identity() { return {0, 0, 0, 1}; }
  // Rotation from Euler angles in degrees (pitch, yaw, roll).
  static Quat Euler(Vec3 degrees);
  static Quat Euler(float pitch, float yaw, float roll) { return Euler(Vec3{pitch, yaw, roll}); }
  // Rotation of angle degrees about a unit axis.
  static Quat AngleAxis(float degrees, Vec3 axis);
  // Rotation whose forward (+z) looks along forward, with up as close to up as possible.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  // The shortest rotation that turns direction from into direction to.
  static Quat FromToRotation(Vec3 from, Vec3 to);

  // Euler angles in degrees (pitch, yaw, roll), each in [0, 360).
  Vec3 EulerAngles() const;
  // The inverse rotation (the conjugate of a unit quaternion).
  constexpr Quat Inverse() const { return {-x, -y, -z, w}; }
  // Unit quaternion in the same direction.
  Quat Normalized() const;

  // The rotation b followed by this one.
  constexpr Quat operator*(Quat b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
            w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  // Rotates a vector.
  Vec3 operator*(Vec3 v) const;
  constexpr bool operator==(const Quat&) const = default;
};

// Dot product of two quaternions.
constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Angle in degrees between two rotations.
float Angle(Quat a, Quat b);
// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
Quat Lerp(Quat a, Quat b, float t);
// Spherical interpolation along the shorter arc, t clamped to [0, 1].
Quat Slerp(Quat a, Quat b, float t);
// Rotates from towards to by at most maxDegrees.
Quat RotateTowards(Quat from, Quat to, float maxDegrees);

}  // namespace engine
