#pragma once
// Comparisons of vectors and rotations that several test programs make.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace engine::test {

inline void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Two unit quaternions are the same rotation when they are equal up to sign.
inline void ExpectSameRotation(Quat a, Quat b, float tol = 1e-4f) { EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, tol); }

}  // namespace engine::test
