#pragma once
// Ballistics on flat ground with constant gravity.

#include "platform/Math.h"

namespace peck {

/// Static ballistic functions; gravity is given as its (negative) vertical acceleration, m/s².
class ProjectileHelper {
 public:
  /// The launch speed at 45 degrees that lands at `range` metres on flat ground; `timeToLand` receives the
  /// flight time √(range / (−0.5 × gravity_negative)).
  static float ComputeSpeedToReachMaxFlatRange(float range, float gravity_negative, float& timeToLand);
  /// Where a projectile launched from `currentPosition` with `velocity` is `timeAhead` seconds later.
  static Vector3 ComputePositionAtTimeAhead(Vector3 currentPosition, Vector3 velocity, float gravity_negative,
                                            float timeAhead);
  /// One explicit step: position by velocity × dt, then velocity.y by gravity × dt.
  static void UpdateProjectile(Vector3& currentPosition, Vector3& currentVelocity, float gravity_negative,
                               float deltaTime);
};

}  // namespace peck
