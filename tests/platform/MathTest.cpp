/*
 * Pins down the conventions and edge cases of the math types: rotation order and signs, angle
 * ranges, clamping, smoothing, matrices and colours. Expected values are worked out by hand or
 * from a second route through the same library, such as a product of single-axis rotations. The
 * helpers compare with a tolerance and treat equal rotations or angles as equal however they are
 * written. Exact comparison is kept for results that must land precisely on a target or fall back
 * to a fixed value such as zero or identity.
 */
#include "platform/Math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace peck {
namespace {

constexpr float kTol = 1e-4f;

void ExpectNear(Vector3 actual, Vector3 expected, float tol = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tol) << "actual " << actual << ", expected " << expected;
  EXPECT_NEAR(actual.y, expected.y, tol) << "actual " << actual << ", expected " << expected;
  EXPECT_NEAR(actual.z, expected.z, tol) << "actual " << actual << ", expected " << expected;
}

// Same rotation (q and -q are the same rotation).
void ExpectSameRotation(Quaternion actual, Quaternion expected, float degTol = 0.01f) {
  EXPECT_NEAR(Quaternion::Angle(actual, expected), 0.0f, degTol) << "actual " << actual << ", expected " << expected;
}

// Compares around the circle, so -10 and 350 are equal and 359.999 is only 0.001 away from 0.
void ExpectNearAngle(float actual, float expected, float tol = 0.01f) {
  EXPECT_NEAR(Mathf::DeltaAngle(actual, expected), 0.0f, tol) << "actual " << actual << ", expected " << expected;
}

// ---------------------------------------------------------------------------------------------
// Euler conventions

TEST(QuaternionEuler, PositivePitchTiltsForwardDown) {
  const Vector3 f = Quaternion::Euler(10, 0, 0) * Vector3::Forward();
  // Forward drops to y = -0.174 and keeps z = 0.985.
  ExpectNear(f, {0, -std::sin(10 * Mathf::Deg2Rad), std::cos(10 * Mathf::Deg2Rad)});
  EXPECT_LT(f.y, 0.0f);
}

TEST(QuaternionEuler, PositiveYawTurnsForwardTowardPlusX) {
  ExpectNear(Quaternion::Euler(0, 30, 0) * Vector3::Forward(), {0.5f, 0, std::sqrt(3.0f) / 2});
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
}

TEST(QuaternionEuler, AppliesRollThenPitchThenYaw) {
  // Pitch before yaw: forward first drops to straight down, which yaw leaves alone.
  ExpectNear(Quaternion::Euler(90, 90, 0) * Vector3::Forward(), Vector3::Down());
  // Roll before yaw: up first rolls to -x, which yaw then turns to forward.
  ExpectNear(Quaternion::Euler(0, 90, 90) * Vector3::Up(), Vector3::Forward());
  // Products apply from right to left: the roll of 30 first, then the pitch of 10, then the yaw of
  // 20.
  const Quaternion composed = Quaternion::AngleAxis(20, Vector3::Up()) * Quaternion::AngleAxis(10, Vector3::Right()) *
                              Quaternion::AngleAxis(30, Vector3::Forward());
  ExpectSameRotation(Quaternion::Euler(10, 20, 30), composed);
  ExpectSameRotation(Quaternion::Euler(Vector3{10, 20, 30}), composed);
}

TEST(QuaternionEuler, ReadBackRebuildsRotationWithAnglesInZeroTo360) {
  struct Case {
    Vector3 in;
    Vector3 readBack;
  };
  // Each pitch is within 90 degrees of level (280 is -80), so the three angles can be read back
  // one by one. Whole turns and negative inputs come back wrapped: 370 as 10, -90 as 270.
  const Case cases[] = {
      {{10, 20, 30}, {10, 20, 30}},     {{-10, 0, 0}, {350, 0, 0}},     {{0, -90, 0}, {0, 270, 0}},
      {{45, 370, 0}, {45, 10, 0}},      {{80, 200, 300}, {80, 200, 300}}, {{280, 45, 120}, {280, 45, 120}},
      {{0, 0, -0.001f}, {0, 0, 359.999f}}, {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Euler" << c.in);
    const Vector3 e = Quaternion::Euler(c.in).EulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      // The upper bound is strict: a full turn has to read as 0, and -0.001 comes just below it.
      EXPECT_LT(e[i], 360.0f);
      ExpectNearAngle(e[i], c.readBack[i]);
    }
  }
}

// At a pitch of 90 or -90, yaw and roll turn about the same line, so many angle triples describe
// one rotation. The test therefore compares the rebuilt rotation and not the angles, with a wider
// tolerance because small rounding errors grow there.
TEST(QuaternionEuler, ReadBackAtStraightUpOrDownStillRebuildsRotation) {
  for (Vector3 in : {Vector3{90, 30, 0}, Vector3{-90, 30, 40}, Vector3{270, 0, 10}}) {
    SCOPED_TRACE(testing::Message() << "Euler" << in);
    const Quaternion q = Quaternion::Euler(in);
    const Vector3 e = q.EulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
    }
    ExpectSameRotation(Quaternion::Euler(e), q, 0.1f);
  }
}

// ---------------------------------------------------------------------------------------------
// Building rotations

TEST(Quaternion, AngleAxisRoundTripAndZeroAxis) {
  float degrees = 0;
  Vector3 axis;
  // The axis has length 2 on purpose: it is normalized on the way in and comes back as a unit
  // vector.
  Quaternion::AngleAxis(60, {0, 2, 0}).ToAngleAxis(degrees, axis);
  EXPECT_NEAR(degrees, 60, 1e-3f);
  ExpectNear(axis, Vector3::Up());
  // A zero axis has no direction to turn about, so the result is no rotation instead of a division
  // by zero.
  EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::Zero()), Quaternion::Identity());
}

TEST(Quaternion, LookRotation) {
  ExpectSameRotation(Quaternion::LookRotation(Vector3::Forward()), Quaternion::Identity());
  ExpectSameRotation(Quaternion::LookRotation(Vector3::Right()), Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());

  // The up hint rolls the rotation; a hint not at right angles is straightened.
  const Quaternion rolled = Quaternion::LookRotation(Vector3::Forward(), {1, 1, 0});
  // This hint is already at right angles to forward, so up ends exactly on its normalized form
  // (0.707, 0.707, 0).
  ExpectNear(rolled * Vector3::Forward(), Vector3::Forward());
  ExpectNear(rolled * Vector3::Up(), Vector3{1, 1, 0}.Normalized());

  const Vector3 dir = Vector3{1, -2, 3}.Normalized();
  // The factor of 5 shows that the length of the direction does not matter.
  const Quaternion look = Quaternion::LookRotation(dir * 5.0f);
  ExpectNear(look * Vector3::Forward(), dir);
  EXPECT_NEAR((look * Vector3::Right()).y, 0.0f, kTol);  // no roll with the world up hint
  EXPECT_GT((look * Vector3::Up()).y, 0.0f);

  // Forward parallel to up: still a valid rotation that looks the right way.
  for (Vector3 f : {Vector3::Up(), Vector3::Down()}) {
    // Forward and the default up hint span no plane here, so the roll is undefined; the test asks
    // only for a finite rotation with the right forward.
    const Quaternion q = Quaternion::LookRotation(f);
    EXPECT_FALSE(std::isnan(q.w));
    ExpectNear(q * Vector3::Forward(), f);
  }
}

TEST(Quaternion, FromToRotation) {
  // The target has length 3; only directions count, so this is a plain quarter turn.
  const Quaternion q = Quaternion::FromToRotation(Vector3::Right(), {0, 3, 0});
  ExpectNear(q * Vector3::Right(), Vector3::Up());
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), 90, 1e-3f);

  // Opposite vectors leave the turning axis open, so only the end direction and the 180 degrees
  // are checked.
  const Quaternion flip = Quaternion::FromToRotation(Vector3::Forward(), Vector3::Back());
  ExpectNear(flip * Vector3::Forward(), Vector3::Back());
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), flip), 180, 1e-3f);

  ExpectSameRotation(Quaternion::FromToRotation(Vector3::Up(), Vector3::Up()), Quaternion::Identity());
}

// ---------------------------------------------------------------------------------------------
// Comparing and blending rotations

TEST(Quaternion, Angle) {
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 90, 0)), 90, 1e-3f);
  // Measured across zero: 10 + 10 = 20, not 340.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0)), 20, 1e-3f);
  // 30 and -330 degrees are one rotation with opposite quaternion signs.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::AngleAxis(30, Vector3::Up()), Quaternion::AngleAxis(-330, Vector3::Up())),
              0, 0.01f);
}

TEST(Quaternion, RotateTowardsStepsAtMostMaxDegreesAndLandsOnTarget) {
  const Quaternion to = Quaternion::Euler(0, 90, 0);
  const Quaternion step = Quaternion::RotateTowards(Quaternion::Identity(), to, 30);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), step), 30, 1e-3f);
  ExpectNear(step * Vector3::Forward(), {0.5f, 0, std::sqrt(3.0f) / 2});
  // 60 degrees remain and 100 are allowed, so the step lands on the target itself, compared
  // exactly.
  EXPECT_EQ(Quaternion::RotateTowards(step, to, 100), to);
}

TEST(Quaternion, SlerpAndLerp) {
  const Quaternion to = Quaternion::Euler(0, 90, 0);
  ExpectSameRotation(Quaternion::Slerp(Quaternion::Identity(), to, 0.5f), Quaternion::Euler(0, 45, 0));
  // The factor is clamped to 1 here, while the unclamped form below carries on past the target to
  // 180 degrees.
  ExpectSameRotation(Quaternion::Slerp(Quaternion::Identity(), to, 2.0f), to);
  ExpectSameRotation(Quaternion::SlerpUnclamped(Quaternion::Identity(), to, 2.0f), Quaternion::Euler(0, 180, 0));
  // Takes the shorter way: halfway between +10 and -10 degrees is no rotation, not 180.
  const Quaternion a = Quaternion::AngleAxis(10, Vector3::Up());
  // The half angles are 5 and 175 degrees, so the two quaternions have a dot product of cos 170 =
  // -0.985. The blend has to flip one sign to go the shorter way.
  const Quaternion b = Quaternion::AngleAxis(350, Vector3::Up());
  ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Identity());
  const Quaternion lerped = Quaternion::Lerp(a, b, 0.5f);
  ExpectSameRotation(lerped, Quaternion::Identity());
  // A plain average of the two would have a squared length of cos² 5 = 0.992, so this catches a
  // missing normalization.
  EXPECT_NEAR(Quaternion::Dot(lerped, lerped), 1.0f, 1e-5f);
}

TEST(Quaternion, InverseAndComposition) {
  const Quaternion q = Quaternion::Euler(10, 20, 30);
  ExpectSameRotation(Quaternion::Inverse(q) * q, Quaternion::Identity());
  const Vector3 v{1, 2, 3};
  ExpectNear(Quaternion::Inverse(q) * (q * v), v);
  // a * b applies b first.
  const Quaternion yaw = Quaternion::Euler(0, 90, 0);
  const Quaternion pitch = Quaternion::Euler(90, 0, 0);
  // Pitch first sends forward to down, which the yaw leaves alone; the other order would end at
  // right.
  ExpectNear((yaw * pitch) * Vector3::Forward(), yaw * (pitch * Vector3::Forward()));
  EXPECT_EQ(Quaternion(0, 0, 0, 2).Normalized(), Quaternion::Identity());
}

// ---------------------------------------------------------------------------------------------
// Vector3

TEST(Vector3, CrossFollowsTheFrame) {
  // Right, up and forward form a cycle: the cross product of two neighbours in this order gives
  // the third.
  EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
  EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
  EXPECT_EQ(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
}

TEST(Vector3, AngleAndSignedAngle) {
  EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Back()), 180, 1e-4f);
  EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), {1, 0, 1}), 45, 1e-4f);
  // A zero vector has no direction; the answer is 0 and not NaN.
  EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0.0f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90, 1e-4f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90, 1e-4f);
  // The same turn seen from the other side: flipping the axis flips the sign.
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Down()), -90, 1e-4f);
  // Agrees with the yaw sign: a positive yaw is a positive signed angle about up.
  const Vector3 turned = Quaternion::Euler(0, 40, 0) * Vector3::Forward();
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), turned, Vector3::Up()), 40, 1e-3f);
}

TEST(Vector3, ProjectionsAndReflection) {
  // The normal has length 2, so the projection must divide by its squared length: dot 4 / 4 = 1
  // times (0, 2, 0) is removed.
  EXPECT_EQ(Vector3::ProjectOnPlane({1, 2, 3}, {0, 2, 0}), Vector3(1, 0, 3));
  // With no plane to project on, the vector comes back unchanged, whereas projecting on a zero
  // vector gives zero.
  EXPECT_EQ(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::Zero()), Vector3(1, 2, 3));
  EXPECT_EQ(Vector3::Project({1, 2, 3}, {0, 2, 0}), Vector3(0, 2, 0));
  EXPECT_EQ(Vector3::Project({1, 2, 3}, Vector3::Zero()), Vector3::Zero());
  // The dot product with up is -1, so twice up is added: y goes from -1 to 1.
  EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::Up()), Vector3(1, 1, 0));
}

TEST(Vector3, LengthHelpers) {
  // Lengths this small count as zero, so noise is not blown up into a unit vector.
  EXPECT_EQ(Vector3(1e-6f, 0, 0).Normalized(), Vector3::Zero());
  ExpectNear(Vector3(0, 3, 4).Normalized(), {0, 0.6f, 0.8f}, 1e-6f);
  // Length 5 is cut to 2.5, which halves each component.
  ExpectNear(Vector3::ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}, 1e-6f);
  EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, 10), Vector3(3, 4, 0));
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), Vector3(3, 0, 0));
  // The target is 3 away and the step allows 3.5, so it stops there without overshooting.
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {1, 2, 2}, 3.5f), Vector3(1, 2, 2));
  EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 2), Vector3(10, 20, 30));
  EXPECT_EQ(Vector3::LerpUnclamped({0, 0, 0}, {10, 20, 30}, 2), Vector3(20, 40, 60));
  EXPECT_EQ(Vector3::Scale({1, 2, 3}, {4, 5, 6}), Vector3(4, 10, 18));
  EXPECT_EQ(Vector3::Min({1, 5, 3}, {4, 2, 6}), Vector3(1, 2, 3));
  EXPECT_EQ(Vector3::Max({1, 5, 3}, {4, 2, 6}), Vector3(4, 5, 6));
  EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5);
}

// ---------------------------------------------------------------------------------------------
// Mathf

TEST(Mathf, DeltaAngleIsSmallestSignedDifference) {
  struct Case {
    float current, target, expected;
  };
  // Results lie above -180 and up to 180: a half turn reads as +180 in both directions, and 181
  // becomes -179. Whole turns drop out, so -720 to 45 is 45.
  const Case cases[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {180, 0, 180}, {0, -180, 180},
                        {90, 450, 0},  {-720, 45, 45}, {0, 181, -179}, {0, -179, -179}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.expected, 1e-4f) << c.current << " -> " << c.target;
  }
}

TEST(Mathf, AngleHelpers) {
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359);
  EXPECT_FLOAT_EQ(Mathf::Repeat(370, 360), 10);
  // The value climbs to 2 and comes back down, so 3 gives 1.
  EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
  // Goes 10 degrees forward from 350 the short way; the result is not wrapped, so it is 360 and
  // not 0.
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
  // Only 20 degrees remain, so the target is returned as given: 10, not 370.
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10);
}

TEST(Mathf, ScalarHelpers) {
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(10, 0, 3), 7);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 30), 10);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 30), 1);
  // Equal bounds have no width to divide by; the answer is 0.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 10, 5), 0);
  // Zero counts as positive, so the sign is never 0.
  EXPECT_EQ(Mathf::Sign(0), 1);
  EXPECT_EQ(Mathf::Sign(-0.1f), -1);
  // With t = 0.25, t * t * (3 - 2t) = 0.0625 * 2.5 = 0.15625, times 10.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
  EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
}

// ---------------------------------------------------------------------------------------------
// SmoothDamp. One step from 0 toward 10, smoothTime 1, dt 0.1: omega 2, x 0.2,
// exp = 1 / 1.22108 = 0.8189472; temp = -2; velocity = 4 * exp; output = 10 - 12 * exp.

TEST(SmoothDamp, OneStepMatchesHandComputedValues) {
  // The velocity is passed by reference and updated by the call, so it is reset before each
  // separate case.
  float velocity = 0;
  EXPECT_NEAR(Mathf::SmoothDamp(0, 10, velocity, 1, Mathf::Infinity, 0.1f), 0.1726341f, 1e-5f);
  EXPECT_NEAR(velocity, 3.2757886f, 1e-5f);

  // maxSpeed 2 over smoothTime 1 limits the change to 2: temp = -0.4, output = 2 - 2.4 * exp.
  velocity = 0;
  EXPECT_NEAR(Mathf::SmoothDamp(0, 10, velocity, 1, 2, 0.1f), 0.0345268f, 1e-5f);
  EXPECT_NEAR(velocity, 0.6551577f, 1e-5f);

  // Vector form along a diagonal, with the magnitude clamped the same way.
  Vector3 v;
  // The target is 10 away along the unit vector (0, 0.6, 0.8), so the limit shortens the whole
  // change to length 2 and the scalar results reappear along that direction. Limiting each axis by
  // itself would bend the path.
  const Vector3 out = Vector3::SmoothDamp(Vector3::Zero(), {0, 6, 8}, v, 1, 2, 0.1f);
  ExpectNear(out, Vector3{0, 0.6f, 0.8f} * 0.0345268f, 1e-5f);
  ExpectNear(v, Vector3{0, 0.6f, 0.8f} * 0.6551577f, 1e-5f);
}

TEST(SmoothDamp, NeverOvershootsAndStopsAtTarget) {
  // Only 0.01 is left to go, and this speed would carry the value far past 10 within the step. It
  // has to stop exactly at the target and lose its speed.
  float velocity = 100;
  EXPECT_EQ(Mathf::SmoothDamp(9.99f, 10, velocity, 0.3f, Mathf::Infinity, 0.1f), 10.0f);
  EXPECT_EQ(velocity, 0.0f);

  Vector3 v{100, 0, 0};
  EXPECT_EQ(Vector3::SmoothDamp({9.99f, 0, 0}, {10, 0, 0}, v, 0.3f, Mathf::Infinity, 0.1f), Vector3(10, 0, 0));
  EXPECT_EQ(v, Vector3::Zero());

  // A paused frame at the target leaves everything at rest rather than dividing by the zero step.
  velocity = 0;
  EXPECT_EQ(Mathf::SmoothDamp(5, 5, velocity, 0.3f, Mathf::Infinity, 0), 5.0f);
  EXPECT_EQ(velocity, 0.0f);
}

TEST(SmoothDamp, ConvergesOverManySteps) {
  float x = 0, velocity = 0;
  // 200 steps cover 3.3 s, more than 16 times the smoothing time. The velocity lives outside the
  // loop because each step continues from the last.
  for (int i = 0; i < 200; ++i) x = Mathf::SmoothDamp(x, 10, velocity, 0.2f, Mathf::Infinity, 1.0f / 60);
  EXPECT_NEAR(x, 10, 1e-3f);
  EXPECT_LE(x, 10);
}

// ---------------------------------------------------------------------------------------------
// Matrix4x4

TEST(Matrix4x4, TRSAndInverseRoundTrip) {
  const Vector3 pos{1, 2, 3};
  const Quaternion rot = Quaternion::Euler(10, 20, 30);
  const Vector3 scale{2, 0.5f, 3};
  const Matrix4x4 m = Matrix4x4::TRS(pos, rot, scale);
  const Vector3 p{-4, 5, 0.5f};

  // TRS scales first, then rotates, then moves.
  ExpectNear(m.MultiplyPoint3x4(p), pos + rot * Vector3::Scale(scale, p));
  // The last row leaves w at 1, so the dividing form gives the same point.
  ExpectNear(m.MultiplyPoint(p), m.MultiplyPoint3x4(p));
  // A vector has no place, so the position is left out.
  ExpectNear(m.MultiplyVector(p), rot * Vector3::Scale(scale, p));
  EXPECT_EQ(m.GetPosition(), pos);
  // Indices are row, then column: the position fills the last column, with x = 1 on top.
  EXPECT_EQ(m(0, 3), 1.0f);
  EXPECT_EQ(m(3, 3), 1.0f);

  const Matrix4x4 inv = m.Inverse();
  ExpectNear(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
  const Matrix4x4 product = inv * m;
  const Matrix4x4 identity = Matrix4x4::Identity();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], identity.m[i], 1e-5f) << "element " << i;
}

TEST(Matrix4x4, MultiplyPointDividesByW) {
  Matrix4x4 projection = Matrix4x4::Identity();
  projection(3, 2) = 1;  // w takes the point's z
  // Without clearing this, w would be z + 1 = 3; with it, w = 2 and (2, 4, 2) becomes (1, 2, 1).
  projection(3, 3) = 0;
  EXPECT_EQ(projection.MultiplyPoint({2, 4, 2}), Vector3(1, 2, 1));
}

TEST(Matrix4x4, SingularInverseIsZero) {
  // A scale of 0 on y flattens space, so the determinant is 0 and no inverse exists.
  const Matrix4x4 flat = Matrix4x4::TRS(Vector3::Zero(), Quaternion::Identity(), {1, 0, 1});
  EXPECT_EQ(flat.Inverse(), Matrix4x4{});
}

// ---------------------------------------------------------------------------------------------
// Color

TEST(Color, LerpAndScale) {
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  // The factor 2 is clamped to 1, so the blend ends at red.
  EXPECT_EQ(Color::Lerp(Color::Clear(), Color::Red(), 2), Color::Red());
  // Scaling also doubles alpha and does not cap the channels at 1.
  EXPECT_EQ(Color(0.5f, 0.25f, 1, 1) * 2, Color(1, 0.5f, 2, 2));
}

}  // namespace
}  // namespace peck
