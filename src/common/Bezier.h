#pragma once
// The cubic Bezier curve through four control points, and its first derivative.

#include "platform/Math.h"

namespace peck {

/// Static curve operations; `t` is clamped to [0, 1] first, so t below 0 gives p0 and above 1 gives p3.
class Bezier {
 public:
  /// The point u³·p0 + 3u²t·p1 + 3ut²·p2 + t³·p3, with u = 1 - t.
  static Vector3 GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
  /// The derivative 3u²·(p1 - p0) + 6ut·(p2 - p1) + 3t²·(p3 - p2), in curve units per unit of t.
  static Vector3 GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);

  /// Scratch: 1 - t of the last evaluation.
  static inline float oneMinusT = 0;
};

}  // namespace peck
