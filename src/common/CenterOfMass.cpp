/*
 * Hands the configured centre of mass to a rigid body on creation, and again whenever the
 * operation is called, using the current massCenter.
 */
#include "common/CenterOfMass.h"

#include "platform/Registry.h"
#include "platform/physics/Rigidbody.h"

namespace peck {

void CenterOfMass::OnCreate() { SetCenterOfMass(); }

void CenterOfMass::SetCenterOfMass() {
  if (Rigidbody* body = rigid.Get()) body->SetCenterOfMass(massCenter);
}

PECK_COMPONENT(CenterOfMass) {
  type.Field("rigid", &CenterOfMass::rigid)
      .Field("massCenter", &CenterOfMass::massCenter)
      .Operation("SetCenterOfMass", &CenterOfMass::SetCenterOfMass);
}

}  // namespace peck
