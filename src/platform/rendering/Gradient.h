#pragma once
// Colour gradients: colour keys and alpha keys along 0-1, as line renderers and effects use them.

#include <vector>

#include "platform/Math.h"

namespace peck {

template <class R>
class RecordBuilder;

struct GradientColorKey {
  Color color = Color::White();
  float time = 0;  ///< 0-1
  static void Describe(RecordBuilder<GradientColorKey>& b);
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;  ///< 0-1
  static void Describe(RecordBuilder<GradientAlphaKey>& b);
};

/// A gradient blends linearly between keys in increasing time and holds the end keys' values beyond them.
/// Without keys it is opaque white. Scene data writes `{colorKeys: [{color: [1, 0, 0, 1], time: 0}, ...],
/// alphaKeys: [{alpha: 1, time: 0}]}`.
struct Gradient {
  std::vector<GradientColorKey> colorKeys;
  std::vector<GradientAlphaKey> alphaKeys;

  /// A gradient of one colour (alpha included).
  static Gradient Solid(Color color);
  /// The colour at `time` (0-1).
  Color Evaluate(float time) const;

  static void Describe(RecordBuilder<Gradient>& b);
};

}  // namespace peck
