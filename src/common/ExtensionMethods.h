#pragma once
// Small numeric helpers shared by sound, music, fill bars, locomotion and the thrower.

namespace peck {

/// Free-standing helpers on plain values.
class ExtensionMethods {
 public:
  /// Maps `from` linearly from [fromMin, fromMax] onto [toMin, toMax], without clamping: a value outside
  /// the source range lands outside the target range. An empty source range logs an error and gives 0.
  static float Remap(float from, float fromMin, float fromMax, float toMin, float toMax);
};

}  // namespace peck
