#include <gtest/gtest.h>

#include <cmath>

#include "player/GyroData.h"

namespace peck {
namespace {

// The default design (60 Hz sampling, 6 Hz cut-off) against the closed forms of the Butterworth
// bilinear design, and its first steps on a unit step input.
TEST(IIRFilter, DefaultDesignMatchesButterworthClosedForms) {
  const GyroData::IIRFilter f(60, 6);
  const double k = std::tan(3.14159265358979 / 10);
  const double norm = 1 + std::sqrt(2.0) * k + k * k;
  EXPECT_NEAR(f.a0, k * k / norm, 1e-6);
  EXPECT_NEAR(f.a1, 2 * k * k / norm, 1e-6);
  EXPECT_NEAR(f.a2, k * k / norm, 1e-6);
  EXPECT_NEAR(f.b1, 2 * (1 - k * k) / norm, 1e-5);
  EXPECT_NEAR(f.b2, -(1 - std::sqrt(2.0) * k + k * k) / norm, 1e-5);
  EXPECT_NEAR(f.a0, 0.0674553, 1e-6);
  EXPECT_NEAR(f.b1, 1.1429805, 1e-5);
  EXPECT_NEAR(f.b2, -0.4128016, 1e-5);
  EXPECT_EQ(f.x1, 0);
  EXPECT_EQ(f.y2, 0);
}

TEST(IIRFilter, StepResponseIsTheRecursiveSumAndSettlesAtTheInput) {
  GyroData gyro;
  GyroData::IIRFilter f(60, 6);
  const float y0 = gyro.filter(1, f);
  EXPECT_NEAR(y0, f.a0, 1e-7);
  EXPECT_EQ(f.x1, 1);
  EXPECT_EQ(f.y1, y0);
  const float y1 = gyro.filter(1, f);
  EXPECT_NEAR(y1, f.a0 + f.a1 + f.b1 * y0, 1e-6);
  EXPECT_EQ(f.y2, y0);
  float y = y1;
  for (int i = 0; i < 200; ++i) y = gyro.filter(1, f);
  EXPECT_NEAR(y, 1, 1e-4);  // unit gain at rest: the feedback sign makes the step a pure sum
}

}  // namespace
}  // namespace peck
