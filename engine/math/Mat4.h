#pragma once
// 4x4 matrices: column-major, as GL takes them, with the
// projections the cameras and the shadow map need.
#include "engine/math/Quat.h"

namespace engine {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[col * 4 + row]

  // The identity matrix.
  static Mat4 Identity() { return {}; }
  // Translation, then rotation, then scale applied to a point: T * R * S.
  static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
  // GL perspective projection (eye looks along -z), fovY in degrees.
  static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
  // GL orthographic projection of the box [l, r] x [b, t] x [-n, -f] in eye space.
  static Mat4 Ortho(float l, float r, float b, float t, float n, float f);
  // World to GL eye space for an eye at position with rotation: inverse of the
  // eye's pose, then z flipped, because the world is left-handed (+z forward)
  // and GL's eye space looks along -z. Without the flip the picture is mirrored.
  static Mat4 View(Vec3 position, Quat rotation);

  float& At(int row, int col) { return m[col * 4 + row]; }
  float At(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& b) const;
  // Transforms a point (w = 1) and divides by w.
  Vec3 MultiplyPoint(Vec3 p) const;
  // Transforms a point (w = 1) and returns x, y, z, w without dividing.
  void MultiplyPoint4(Vec3 p, float out[4]) const;
  // Transforms a direction (w = 0).
  Vec3 MultiplyVector(Vec3 v) const;
  // General inverse; the identity for a singular matrix.
  Mat4 Inverse() const;
};

}  // namespace engine
