/*
 * Evaluates a cubic curve and its slope from Bernstein weights; both methods overwrite the shared
 * oneMinusT.
 */
#include "common/Bezier.h"

namespace peck {

Vector3 Bezier::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  t = Mathf::Clamp01(t);
  oneMinusT = 1.0f - t;
  const float u = oneMinusT;
  // The weights sum to 1: at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
  return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

Vector3 Bezier::GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  t = Mathf::Clamp01(t);
  oneMinusT = 1.0f - t;
  const float u = oneMinusT;
  return (p1 - p0) * (3.0f * u * u) + (p2 - p1) * (6.0f * u * t) + (p3 - p2) * (3.0f * t * t);
}

}  // namespace peck
