/*
 * Closed-form flight for aiming beside a stepwise update for simulation, all sharing a negative
 * gravity.
 */
#include "devtools/ProjectileHelper.h"

#include <cmath>

namespace peck {

float ProjectileHelper::ComputeSpeedToReachMaxFlatRange(float range, float gravity_negative, float& timeToLand) {
  const float t = std::sqrt(range / (-0.5f * gravity_negative));
  timeToLand = t;
  // range / t is the horizontal speed; dividing by cos 45° gives the launch speed. Range 30 at
  // -9.80665: t ≈ 2.47, 12.13 / 0.7071 ≈ 17.15 m/s.
  return (range / t) / 0.70710677f;
}

Vector3 ProjectileHelper::ComputePositionAtTimeAhead(Vector3 currentPosition, Vector3 velocity, float gravity_negative,
                                                     float timeAhead) {
  return currentPosition + velocity * timeAhead + Vector3(0, gravity_negative, 0) * (0.5f * timeAhead * timeAhead);
}

void ProjectileHelper::UpdateProjectile(Vector3& currentPosition, Vector3& currentVelocity, float gravity_negative,
                                        float deltaTime) {
  currentPosition += currentVelocity * deltaTime;
  currentVelocity.y += gravity_negative * deltaTime;
}

}  // namespace peck
