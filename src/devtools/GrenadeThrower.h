#pragma once
// A trajectory test: aim a throw with the keys, see its arc, and throw test grenades.

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace peck {

/// Throws from the world origin at 45 degrees up. The horizontal axis turns the throw (at most 60 degrees
/// either way), the vertical axis changes its speed (from 0.5 up to the speed that lands at
/// `m_GrenadeRange`); a row of markers shows the arc, and the fire button throws a grenade.
class GrenadeThrower : public Component {
 public:
  float m_GrenadeRange = 30;                  ///< metres, longest throw on flat ground
  float m_Gravity = -9.80665f;                ///< m/s², vertical
  float m_TurningSpeed = 90;                  ///< degrees per second
  float m_RangeSpeed = 20;                    ///< m/s per second of input
  int m_NumTrajectoryPositions = 20;          ///< markers along the arc
  Ref<SceneObject> m_TrajectoryObject;        ///< template of one marker
  float TrajectoryAimingTimeInterval = 0.3f;  ///< seconds of flight between markers
  Ref<SceneObject> m_GrenadeObject;           ///< template of the grenade
  float m_CurrentDesiredAngle = 0;            ///< degrees about up, from +x
  float m_CurrentDesiredSpeed = 0;            ///< m/s
  std::vector<Ref<SceneObject>> m_TrajectoryObjects;  ///< the marker copies

  /// The launch velocity for the current angle and speed.
  Vector3 LaunchVelocity() const;

  void OnFirstFrame() override;
  void OnFrame() override;
};

}  // namespace peck
