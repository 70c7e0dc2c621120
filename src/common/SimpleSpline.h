#pragma once
// A cubic curve through four control objects.

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace peck {

/// The cubic Bezier of its four control points' world positions, carried from the spline object's local
/// space into world space by its own placement. A missing control point counts as the world origin.
class SimpleSpline : public Component {
 public:
  SimpleSpline();

  std::vector<Ref<SceneObject>> points;  ///< the four control points (made with four empty entries)

  /// The curve's point at t (clamped to [0, 1]).
  Vector3 GetPoint(float t) const;
  /// The curve's derivative at t carried into world space, minus the spline object's world position.
  Vector3 GetVelocity(float t) const;
  /// GetVelocity(t) normalised.
  Vector3 GetDirection(float t) const;

 private:
  Vector3 Control(std::size_t i) const;
};

}  // namespace peck
