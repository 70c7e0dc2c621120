/*
 * Aims and launches test grenades from the world origin. The first frame makes a fixed set of
 * markers; after that, each frame turns input into an angle and a speed, derives one launch
 * velocity from them and spreads the markers along the predicted path. Firing gives a new grenade
 * that same velocity and gravity, so flight and preview start from the same values.
 */
#include "devtools/GrenadeThrower.h"

#include "devtools/Grenade.h"
#include "devtools/ProjectileHelper.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/devices/InputDevices.h"

namespace peck {

void GrenadeThrower::OnFirstFrame() {
  // These starting values replace whatever scene data held for the two fields.
  m_CurrentDesiredAngle = 0;
  m_CurrentDesiredSpeed = 12;
  m_TrajectoryObjects.clear();
  const SceneObject* marker = m_TrajectoryObject.Get();
  if (!marker) return;
  // A count of zero or less makes no markers, and the marker loops in OnFrame then do nothing.
  for (int i = 0; i < m_NumTrajectoryPositions; ++i) {
    SceneObject* copy = SceneObject::Instantiate(*marker);
    copy->SetActive(true);
    m_TrajectoryObjects.push_back(copy);
  }
}

Vector3 GrenadeThrower::LaunchVelocity() const {
  const Vector3 flat = Quaternion::AngleAxis(m_CurrentDesiredAngle, Vector3::Up()) * Vector3::Right();
  // The cross product is the level axis that tips the heading upwards. At angle 0 and speed 12,
  // flat is (1, 0, 0), the axis is (0, 0, 1) and the launch velocity is about (8.49, 8.49, 0).
  const Vector3 dir = Quaternion::AngleAxis(45, Vector3::Cross(flat, Vector3::Up())) * flat;
  return dir * m_CurrentDesiredSpeed;
}

void GrenadeThrower::OnFrame() {
  const float dt = Time::DeltaTime();
  float timeToLand = 0;
  // Worked out every frame, before the speed clamp that uses it, so changes to range or gravity
  // take effect at once.
  const float limit = ProjectileHelper::ComputeSpeedToReachMaxFlatRange(m_GrenadeRange, m_Gravity, timeToLand);
  m_CurrentDesiredAngle =
      Mathf::Clamp(m_CurrentDesiredAngle + dt * InputDevices::GetAxis("Horizontal") * m_TurningSpeed, -60.0f, 60.0f);
  m_CurrentDesiredSpeed =
      Mathf::Clamp(m_CurrentDesiredSpeed + dt * InputDevices::GetAxis("Vertical") * m_RangeSpeed, 0.5f, limit);
  const Vector3 velocity = LaunchVelocity();

  const std::size_t n = m_TrajectoryObjects.size();
  for (std::size_t i = 0; i < n; ++i) {
    SceneObject* marker = m_TrajectoryObjects[i].Get();
    if (!marker) continue;
    // Marker i stands where the grenade would be i intervals after launch: with an interval of
    // 0.1, marker 3 shows 0.3 seconds and marker 0 the origin.
    marker->transform().SetPosition(ProjectileHelper::ComputePositionAtTimeAhead(
        Vector3::Zero(), velocity, m_Gravity, TrajectoryAimingTimeInterval * static_cast<float>(i)));
  }
  // A second pass, because each marker looks at the next one's position from this frame. Writing i
  // + 1 < n avoids the unsigned wrap of n - 1 when there are no markers; the last marker is not
  // turned.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    SceneObject* marker = m_TrajectoryObjects[i].Get();
    SceneObject* next = m_TrajectoryObjects[i + 1].Get();
    if (marker && next) marker->transform().LookAt(next->transform().Position());
  }

  const SceneObject* grenadeTemplate = m_GrenadeObject.Get();
  if (!grenadeTemplate || !InputDevices::FireDown()) return;
  SceneObject* go = SceneObject::Instantiate(*grenadeTemplate, Vector3::Zero(), Quaternion::Identity());
  if (Grenade* g = go->GetComponent<Grenade>()) {
    g->m_Gravity = m_Gravity;
    g->m_CurrentVelocity = velocity;
  }
  // Switched on after its values are set, so a copy of an inactive template does not start flying
  // with the template's own velocity.
  go->SetActive(true);
}

PECK_COMPONENT(GrenadeThrower) {
  type.Field("m_GrenadeRange", &GrenadeThrower::m_GrenadeRange)
      .Field("m_Gravity", &GrenadeThrower::m_Gravity)
      .Field("m_TurningSpeed", &GrenadeThrower::m_TurningSpeed)
      .Field("m_RangeSpeed", &GrenadeThrower::m_RangeSpeed)
      .Field("m_NumTrajectoryPositions", &GrenadeThrower::m_NumTrajectoryPositions)
      .Field("m_TrajectoryObject", &GrenadeThrower::m_TrajectoryObject)
      .Field("TrajectoryAimingTimeInterval", &GrenadeThrower::TrajectoryAimingTimeInterval)
      .Field("m_GrenadeObject", &GrenadeThrower::m_GrenadeObject)
      .Field("m_CurrentDesiredAngle", &GrenadeThrower::m_CurrentDesiredAngle)
      .Field("m_CurrentDesiredSpeed", &GrenadeThrower::m_CurrentDesiredSpeed)
      .Field("m_TrajectoryObjects", &GrenadeThrower::m_TrajectoryObjects);
}

}  // namespace peck
