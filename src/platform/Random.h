#pragma once
// The world's seeded random generator. The same seed gives the same run.

#include <cstdint>

#include "platform/Math.h"

namespace peck {

/// A deterministic generator (64-bit permuted congruential) with the ranges the game uses.
class RandomGenerator {
 public:
  explicit RandomGenerator(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint32_t NextU32();
  /// Integer in [min, max): the upper bound is excluded; returns min when max <= min.
  int Range(int min, int max);
  /// Float in [min, max]: both bounds included.
  float Range(float min, float max);
  /// Float in [0, 1], both included.
  float Value();
  Vector2 InsideUnitCircle();
  Vector3 InsideUnitSphere();
  Vector3 OnUnitSphere();
  /// A uniformly distributed rotation.
  Quaternion Rotation();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t increment_ = 0;
};

/// The current world's generator, through static calls.
class Random {
 public:
  static void InitState(std::uint64_t seed);
  static int Range(int min, int max);
  static float Range(float min, float max);
  static float Value();
  static Vector2 InsideUnitCircle();
  static Vector3 InsideUnitSphere();
  static Vector3 OnUnitSphere();
  static Quaternion RotationValue();
  static RandomGenerator& Generator();
};

}  // namespace peck
