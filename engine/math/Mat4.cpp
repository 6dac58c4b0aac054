/*
 * Builds the column-major matrices that place objects and carry points from world to eye to clip
 * space, and applies, combines and inverts them. A product acts from right to left, so Perspective
 * * View * TRS takes an object's point to clip space. Both projections expect the negative-z eye
 * space that View produces. A new Mat4 is the identity, and Ortho and View rely on that for the
 * entries they leave unwritten.
 */
#include "engine/math/Mat4.h"

#include <cmath>

#include "engine/math/MathUtil.h"

namespace engine {

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  Vec3 ax = q * Vec3{1, 0, 0}, ay = q * Vec3{0, 1, 0}, az = q * Vec3{0, 0, 1};
  Mat4 r;
  // Each column is a rotated unit axis times its own scale factor, so scaling acts along the
  // object's axes before the rotation.
  r.m[0] = ax.x * s.x; r.m[1] = ax.y * s.x; r.m[2] = ax.z * s.x; r.m[3] = 0;
  r.m[4] = ay.x * s.y; r.m[5] = ay.y * s.y; r.m[6] = ay.z * s.y; r.m[7] = 0;
  r.m[8] = az.x * s.z; r.m[9] = az.y * s.z; r.m[10] = az.z * s.z; r.m[11] = 0;
  r.m[12] = t.x; r.m[13] = t.y; r.m[14] = t.z; r.m[15] = 1;
  return r;
}

Mat4 Mat4::Perspective(float fovY, float aspect, float n, float f) {
  float c = 1.0f / std::tan(fovY * kDeg2Rad * 0.5f);
  Mat4 r;
  // Clears the identity's diagonal: a leftover 1 at (3, 3) would add to w, which must be exactly
  // -z for the perspective divide.
  for (float& v : r.m) v = 0;
  r.At(0, 0) = c / aspect;
  r.At(1, 1) = c;
  // Depth runs from -1 at the near plane to 1 at the far one. With n = 1 and f = 3 the two entries
  // are -2 and -3, so z = -1 gives -1 / 1 and z = -3 gives 3 / 3.
  r.At(2, 2) = (f + n) / (n - f);
  r.At(2, 3) = 2 * f * n / (n - f);
  r.At(3, 2) = -1;
  return r;
}

Mat4 Mat4::Ortho(float l, float rr, float b, float t, float n, float f) {
  Mat4 r;
  r.At(0, 0) = 2 / (rr - l);
  r.At(1, 1) = 2 / (t - b);
  r.At(2, 2) = -2 / (f - n);
  r.At(0, 3) = -(rr + l) / (rr - l);
  r.At(1, 3) = -(t + b) / (t - b);
  r.At(2, 3) = -(f + n) / (f - n);
  return r;
}

Mat4 Mat4::View(Vec3 p, Quat q) {
  // Rows of the inverse rotation are the eye's axes; the third is negated.
  Vec3 ax = q * Vec3{1, 0, 0}, ay = q * Vec3{0, 1, 0}, az = q * Vec3{0, 0, 1};
  Mat4 r;
  r.At(0, 0) = ax.x; r.At(0, 1) = ax.y; r.At(0, 2) = ax.z; r.At(0, 3) = -Dot(ax, p);
  r.At(1, 0) = ay.x; r.At(1, 1) = ay.y; r.At(1, 2) = ay.z; r.At(1, 3) = -Dot(ay, p);
  // A point 5 units ahead of the eye comes out at z = -5. The offset is added here because the
  // whole row is negated.
  r.At(2, 0) = -az.x; r.At(2, 1) = -az.y; r.At(2, 2) = -az.z; r.At(2, 3) = Dot(az, p);
  return r;
}

Mat4 Mat4::operator*(const Mat4& b) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rw = 0; rw < 4; ++rw) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += At(rw, k) * b.At(k, c);
      r.At(rw, c) = s;
    }
  return r;
}

void Mat4::MultiplyPoint4(Vec3 p, float o[4]) const {
  for (int rw = 0; rw < 4; ++rw) o[rw] = At(rw, 0) * p.x + At(rw, 1) * p.y + At(rw, 2) * p.z + At(rw, 3);
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  float o[4];
  MultiplyPoint4(p, o);
  // A result with w = 0 has no finite image; dividing by 1 returns the undivided coordinates
  // instead of infinities.
  float w = o[3] != 0 ? o[3] : 1.0f;
  return {o[0] / w, o[1] / w, o[2] / w};
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
  return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z, At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
          At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

Mat4 Mat4::Inverse() const {
  const float* a = m;
  float inv[16];
  // inv collects the transposed cofactors, in the same column-major layout as m; dividing them by
  // the determinant gives the inverse.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // r is still the identity here. A uniform scale of 0.001 has determinant 1e-9, well above the
  // limit, and inverts normally.
  if (std::fabs(det) < 1e-20f) return r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

}  // namespace engine
