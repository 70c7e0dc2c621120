/*
 * Produces random numbers, points and rotations from one 64-bit state that advances once per raw
 * 32-bit draw. The static calls at the end forward to the current world's generator, so they share
 * one sequence with code that draws from it directly. Adding, removing or reordering a draw
 * therefore changes later results for the same seed.
 */
#include "platform/Random.h"

#include <cmath>

#include "platform/World.h"

namespace peck {

void RandomGenerator::Seed(std::uint64_t seed) {
  state_ = 0;
  // The step needs an odd increment to pass through all 2^64 states before repeating; seed 5 gives
  // 11.
  increment_ = (seed << 1u) | 1u;
  NextU32();
  state_ += seed;
  NextU32();
}

std::uint32_t RandomGenerator::NextU32() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + increment_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  // Rotates right by the top five bits of the old state. The mask turns a left shift of 32,
  // undefined when rot is 0, into a shift of 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int RandomGenerator::Range(int min, int max) {
  // An empty range returns without using up a draw.
  if (max <= min) return min;
  // Widened before subtracting, since a span such as INT_MIN to INT_MAX overflows int.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Multiply-shift keeps the draw unbiased enough for game rolls and costs one generator step.
  const std::uint64_t scaled = (static_cast<std::uint64_t>(NextU32()) * span) >> 32u;
  // The scaled draw stays below span, so max is never returned: Range(1, 7) with a raw draw of
  // 2^31 gives 3, hence 4.
  return static_cast<int>(min + static_cast<std::int64_t>(scaled));
}

float RandomGenerator::Value() {
  // 24 random bits over 2^24 - 1, so both 0 and 1 can come out.
  return static_cast<float>(NextU32() >> 8u) / 16777215.0f;
}

float RandomGenerator::Range(float min, float max) { return min + (max - min) * Value(); }

Vector2 RandomGenerator::InsideUnitCircle() {
  const float angle = Value() * 2 * Mathf::PI;
  // Area grows with the square of the radius, so without the root points would crowd the centre.
  const float radius = std::sqrt(Value());
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

Vector3 RandomGenerator::OnUnitSphere() {
  const float z = Range(-1.0f, 1.0f);
  const float angle = Value() * 2 * Mathf::PI;
  const float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

Vector3 RandomGenerator::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

Quaternion RandomGenerator::Rotation() {
  // Shoemake's uniform quaternion.
  const float u1 = Value(), u2 = Value() * 2 * Mathf::PI, u3 = Value() * 2 * Mathf::PI;
  const float a = std::sqrt(1 - u1), b = std::sqrt(u1);
  return Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)).Normalized();
}

RandomGenerator& Random::Generator() { return World::Current().random(); }
void Random::InitState(std::uint64_t seed) { Generator().Seed(seed); }
int Random::Range(int min, int max) { return Generator().Range(min, max); }
float Random::Range(float min, float max) { return Generator().Range(min, max); }
float Random::Value() { return Generator().Value(); }
Vector2 Random::InsideUnitCircle() { return Generator().InsideUnitCircle(); }
Vector3 Random::InsideUnitSphere() { return Generator().InsideUnitSphere(); }
Vector3 Random::OnUnitSphere() { return Generator().OnUnitSphere(); }
Quaternion Random::RotationValue() { return Generator().Rotation(); }

}  // namespace peck
