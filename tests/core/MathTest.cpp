/*
 * Checks the engine's math against results known by other means: fixed axes, round trips, a closed
 * formula for the damped spring, and range bounds. Floating-point results are mostly compared
 * within a tolerance, and wrapped angles by their difference around the circle. The random tests
 * share one static generator, so each seeds it before drawing and does not depend on what ran
 * earlier.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "MathExpect.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/math/Random.h"

namespace engine {
namespace {

using test::ExpectNear;
using test::ExpectSameRotation;

TEST(Quat, AxesFollowTheLeftHandedConvention) {
  // Positive yaw turns forward towards right; positive pitch tilts forward down.
  ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());
  ExpectNear(Quat::Euler(90, 0, 0) * Vec3::Forward(), Vec3::Down());
  // Roll happens first, then pitch, then yaw about world up.
  Quat composed = Quat::Euler(0, 30, 0) * Quat::Euler(20, 0, 0) * Quat::Euler(0, 0, 40);
  // The rightmost factor acts on a vector first, so the product above rolls by 40, pitches by 20,
  // then yaws by 30.
  ExpectSameRotation(Quat::Euler(20, 30, 40), composed);
}

TEST(Quat, EulerRoundTripsAwayFromGimbalLock) {
  // Pitch stays within 85 degrees of level, because at 90 the yaw and roll can no longer be told
  // apart.
  const Vec3 table[] = {{0, 0, 0},     {10, 0, 0},   {0, 45, 0},     {0, 0, 80},    {30, 60, 90},
                        {-30, 200, 10}, {85, 350, 5}, {-85, 10, 300}, {45, -135, -45}, {12.5f, 181, 359}};
  for (Vec3 e : table) {
    SCOPED_TRACE(testing::Message() << "euler " << e.x << " " << e.y << " " << e.z);
    Quat q = Quat::Euler(e);
    Vec3 back = q.EulerAngles();
    for (float c : {back.x, back.y, back.z}) {
      EXPECT_GE(c, 0.0f);
      EXPECT_LT(c, 360.0f);
    }
    // A plain subtraction would fail here: a pitch of -30 comes back as 330, which is the same
    // angle, and DeltaAngle gives 0 for the two.
    EXPECT_NEAR(DeltaAngle(back.x, e.x), 0.0f, 1e-2f);
    EXPECT_NEAR(DeltaAngle(back.y, e.y), 0.0f, 1e-2f);
    EXPECT_NEAR(DeltaAngle(back.z, e.z), 0.0f, 1e-2f);
    ExpectSameRotation(Quat::Euler(back), q);
  }
}

// With pitch at 90 or -90, yaw and roll turn about the same line, so the input angles cannot be
// recovered. Pitch 90, yaw 30, roll 20 is the same rotation as pitch 90, yaw 10, roll 0; only the
// rotation is compared.
TEST(Quat, EulerAtGimbalLockStillGivesTheSameRotation) {
  for (Vec3 e : {Vec3{90, 30, 20}, Vec3{-90, 70, 10}}) {
    Quat q = Quat::Euler(e);
    ExpectSameRotation(Quat::Euler(q.EulerAngles()), q, 1e-3f);
  }
}

TEST(Quat, LookRotationRoundTrips) {
  const Vec3 table[] = {{0, 0, 30}, {0, 200, 0}, {25, 40, 0}, {-60, 300, 0}, {10, 10, 45}, {70, 135, -20}};
  for (Vec3 e : table) {
    SCOPED_TRACE(testing::Message() << "euler " << e.x << " " << e.y << " " << e.z);
    Quat q = Quat::Euler(e);
    // Forward alone would leave the roll open; passing the turned up vector as well fixes it, as
    // the cases with a roll need.
    Quat look = Quat::LookRotation(q * Vec3::Forward(), q * Vec3::Up());
    ExpectSameRotation(look, q);
  }
}

TEST(Quat, LookRotationKeepsUpAsCloseAsPossible) {
  Vec3 dir = Vec3{1, 2, 3}.Normalized();
  // The factor 5 shows that the direction need not have unit length.
  Quat q = Quat::LookRotation(dir * 5.0f);
  ExpectNear(q * Vec3::Forward(), dir);
  Vec3 up = q * Vec3::Up();
  EXPECT_NEAR(Dot(up, dir), 0.0f, 1e-5f);
  EXPECT_GT(up.y, 0.0f);
  // Right stays horizontal when up is world up.
  EXPECT_NEAR((q * Vec3::Right()).y, 0.0f, 1e-5f);
  // Straight up or down, with up parallel: still a proper rotation looking that way.
  for (Vec3 d : {Vec3::Up(), Vec3::Down()}) {
    Quat v = Quat::LookRotation(d);
    ExpectNear(v * Vec3::Forward(), d);
    // For unit axes this reaches 1 only when right and up are perpendicular and their cross
    // product points along d. A mirrored set of axes would give -1.
    EXPECT_NEAR(Dot(Cross(v * Vec3::Right(), v * Vec3::Up()), d), 1.0f, 1e-5f);
  }
  // A zero direction gives no rotation rather than NaNs.
  EXPECT_EQ(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
}

TEST(Quat, FromToAndAngle) {
  // The second and third pairs are opposite vectors, whose cross product is zero and so gives no
  // turning axis. The last pair has vectors of unequal length.
  const Vec3 pairs[][2] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}}, {{1, 2, 3}, {-3, 1, 0.5f}}};
  for (auto& p : pairs) {
    Quat q = Quat::FromToRotation(p[0], p[1]);
    ExpectNear(q * p[0].Normalized(), p[1].Normalized());
    // The rotation turns by no more than the angle between the two vectors, so it adds no twist of
    // its own.
    EXPECT_NEAR(Angle(Quat::Identity(), q), Angle(p[0], p[1]), 1e-2f);
  }
  EXPECT_NEAR(Angle(Quat::Euler(0, 10, 0), Quat::Euler(0, 70, 0)), 60.0f, 1e-3f);
}

TEST(Quat, SlerpAndRotateTowardsTakeTheShorterArc) {
  // From 350 to 30 the short way is 40 degrees through 0, with its middle at 10; the long way
  // would have its middle at 190.
  Quat a = Quat::Euler(0, 350, 0), b = Quat::Euler(0, 30, 0);
  ExpectNear(Slerp(a, b, 0.5f) * Vec3::Forward(), Quat::Euler(0, 10, 0) * Vec3::Forward());
  // The same rotation with the other sign must not send slerp the long way round.
  Quat nb{-b.x, -b.y, -b.z, -b.w};
  ExpectNear(Slerp(a, nb, 0.5f) * Vec3::Forward(), Quat::Euler(0, 10, 0) * Vec3::Forward());
  EXPECT_NEAR(Angle(a, RotateTowards(a, b, 15.0f)), 15.0f, 1e-2f);
  // The limit of 90 exceeds the 40 degrees left, so the turn stops at b.
  ExpectSameRotation(RotateTowards(a, b, 90.0f), b);
}

TEST(Vec3, ReflectClampAndMove) {
  ExpectNear(Reflect({1, -1, 0}, Vec3::Up()), {1, 1, 0});
  ExpectNear(Reflect({0, 0, 5}, Vec3::Back()), {0, 0, -5});
  Vec3 n = Vec3{1, 1, 0}.Normalized();
  Vec3 d{-2, 0, 3};
  // Here r is (0, 2, 3): the length stays at the square root of 13, and only the part along the
  // normal changes sign.
  Vec3 r = Reflect(d, n);
  EXPECT_NEAR(r.Magnitude(), d.Magnitude(), 1e-5f);
  EXPECT_NEAR(Dot(r, n), -Dot(d, n), 1e-5f);

  ExpectNear(ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0});
  ExpectNear(ClampMagnitude({3, 4, 0}, 10), {3, 4, 0});
  ExpectNear(MoveTowards(Vec3{0, 0, 0}, Vec3{10, 0, 0}, 3), {3, 0, 0});
  ExpectNear(MoveTowards(Vec3{0, 0, 0}, Vec3{1, 0, 0}, 3), {1, 0, 0});
  // The factor 1.5 is held to 1, so the result stops at the end point.
  ExpectNear(Lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 1.5f), {2, 4, 6});
  ExpectNear(Vec3::Zero().Normalized(), Vec3::Zero());
}

TEST(MathUtil, AnglesWrapAndClamp) {
  struct Case { float from, to, delta; };
  // The result lies above -180 and up to 180 inclusive: a half turn gives +180, and -190 becomes
  // 170.
  for (Case c : {Case{10, 350, -20}, Case{350, 10, 20}, Case{0, 180, 180}, Case{-720, 90, 90}, Case{0, -190, 170}})
    EXPECT_NEAR(DeltaAngle(c.from, c.to), c.delta, 1e-3f) << c.from << " -> " << c.to;
  EXPECT_FLOAT_EQ(Repeat360(-30), 330);
  EXPECT_FLOAT_EQ(Repeat360(720), 0);
  EXPECT_FLOAT_EQ(Clamp(5.0f, 0.0f, 2.0f), 2.0f);
  EXPECT_EQ(Clamp(-5, 0, 2), 0);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
  // An empty range would divide by zero; the answer is 0 instead.
  EXPECT_FLOAT_EQ(InverseLerp(2, 2, 3), 0.0f);
  EXPECT_FLOAT_EQ(MoveTowards(1.0f, -1.0f, 0.5f), 0.5f);
}

// x(t) = (x0 + (v0 + w x0) t) e^{-wt}, w = 2 / smoothTime: a critically damped
// spring, measured as the offset from the target.
double CriticallyDamped(double x0, double v0, double w, double t) { return (x0 + (v0 + w * x0) * t) * std::exp(-w * t); }

TEST(SmoothDamp, FollowsTheCriticallyDampedSpring) {
  struct Case { float current, target, velocity, smoothTime; };
  const Case table[] = {{1, 0, 0, 0.3f}, {-4, 2, 0, 1.0f}, {10, 3, 5, 0.5f}, {0, 1, -1, 0.2f}};
  const float dt = 1.0f / 240.0f;
  for (const Case& c : table) {
    SCOPED_TRACE(testing::Message() << "from " << c.current << " to " << c.target << " v0 " << c.velocity);
    double w = 2.0 / c.smoothTime;
    double x0 = c.current - c.target;
    float x = c.current, v = c.velocity;
    for (int i = 1; i <= 480; ++i) {
      // The call updates v, which carries the speed into the next step. The starting speed stays
      // in c.velocity for the formula.
      x = SmoothDamp(x, c.target, v, c.smoothTime, dt);
      // 480 steps of 1/240 s make two seconds, compared with the formula every quarter second.
      if (i % 60 == 0) {
        double expected = c.target + CriticallyDamped(x0, c.velocity, w, i * dt);
        // The tolerance grows with the starting offset: going from 10 to 3 allows 0.014, while
        // offsets below 1 keep 0.002.
        EXPECT_NEAR(x, expected, 2e-3 * std::max(1.0, std::fabs(x0))) << "after " << i << " steps";
      }
    }
  }
}

TEST(SmoothDamp, NeverOvershootsAndHonoursTheSpeedLimit) {
  float x = 0, v = 50;  // flung hard towards the target
  for (int i = 0; i < 100; ++i) {
    // The free spring would cross the target after 1/46 s, during the second step, so the result
    // has to be held at 1.
    x = SmoothDamp(x, 1.0f, v, 0.5f, 1.0f / 60);
    ASSERT_LE(x, 1.0f);
  }
  EXPECT_FLOAT_EQ(x, 1.0f);

  float y = 0, vy = 0;
  float prev = 0;
  for (int i = 0; i < 60; ++i) {
    // The last argument limits the speed to 2 units per second, about 0.033 per step, however far
    // away the target is.
    y = SmoothDamp(y, 100.0f, vy, 0.1f, 1.0f / 60, 2.0f);
    EXPECT_LE(y - prev, 2.0f / 60 + 1e-4f);
    prev = y;
  }
  // Vectors: the same spring per component, arriving together.
  Vec3 p{5, -5, 2}, pv{};
  for (int i = 0; i < 600; ++i) p = SmoothDamp(p, Vec3{1, 1, 1}, pv, 0.3f, 1.0f / 60);
  ExpectNear(p, {1, 1, 1}, 1e-3f);
}

TEST(Random, RepeatsForTheSameSeed) {
  // Seeding inside the lambda restarts the sequence on each call. Integer and float draws
  // alternate, so both kinds have to repeat.
  auto draw = [](uint64_t seed) {
    Random::Seed(seed);
    std::vector<float> out;
    for (int i = 0; i < 20; ++i) out.push_back(i % 2 ? Random::Value() : static_cast<float>(Random::Range(0, 1000)));
    return out;
  };
  EXPECT_EQ(draw(7), draw(7));
  EXPECT_NE(draw(7), draw(8));
}

TEST(Random, IntegerRangesAreHalfOpen) {
  Random::Seed(42);
  struct Case { int lo, hi; };
  for (Case c : {Case{1, 6}, Case{-3, 2}, Case{0, 1}}) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int r = Random::Range(c.lo, c.hi);
      ASSERT_GE(r, c.lo);
      ASSERT_LT(r, c.hi);
      seen.insert(r);
    }
    // The draws are already known to lie in range, so hi - lo distinct values means that none was
    // missed.
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo) << "every value in [" << c.lo << ", " << c.hi << ") comes up";
  }
  // An empty or reversed range gives its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  for (int i = 0; i < 100; ++i) {
    // The width of this range, 4294967295, does not fit in an int.
    int r = Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(r, INT_MAX);
  }
}

TEST(Random, FloatsStayInsideTheirRange) {
  Random::Seed(3);
  // Both start far outside the range, so the first draw replaces them.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 5000; ++i) {
    float f = Random::Range(-2.0f, 3.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 3.0f);
    lo = std::min(lo, f);
    hi = std::max(hi, f);
    float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
  // Each end zone is 0.1 wide out of 5, so about 100 of the 5000 draws should land in it.
  EXPECT_LT(lo, -1.9f);
  EXPECT_GT(hi, 2.9f);
}

}  // namespace
}  // namespace engine
