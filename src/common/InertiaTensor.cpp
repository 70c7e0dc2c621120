/*
 * Hands one stored vector to a physics body when the component is created, and again whenever the
 * registered SetTensor operation is called.
 */
#include "common/InertiaTensor.h"

#include "platform/Registry.h"
#include "platform/physics/Rigidbody.h"

namespace peck {

void InertiaTensor::OnCreate() { SetTensor(); }

void InertiaTensor::SetTensor() {
  if (Rigidbody* body = rigid.Get()) body->SetInertiaTensor(tensor);
}

PECK_COMPONENT(InertiaTensor) {
  type.Field("rigid", &InertiaTensor::rigid)
      .Field("tensor", &InertiaTensor::tensor)
      .Operation("SetTensor", &InertiaTensor::SetTensor);
}

}  // namespace peck
