/*
 * Lets the shared projectile helper advance position and velocity together, then writes the
 * position back to the object.
 */
#include "devtools/Grenade.h"

#include "devtools/ProjectileHelper.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

namespace peck {

void Grenade::OnFrame() {
  Vector3 p = transform().Position();
  ProjectileHelper::UpdateProjectile(p, m_CurrentVelocity, m_Gravity, Time::DeltaTime());
  transform().SetPosition(p);
  // Strictly below, so a grenade launched from height 0 is not removed for starting there.
  if (p.y < 0) SceneObject::Destroy(&sceneObject());
}

PECK_COMPONENT(Grenade) {
  type.Field("m_Gravity", &Grenade::m_Gravity).Field("m_CurrentVelocity", &Grenade::m_CurrentVelocity);
}

}  // namespace peck
