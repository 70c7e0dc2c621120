/*
 * Turns the hit stored in the RayHit record into a physical push, so the record must be filled
 * before CallHit runs.
 */
#include "environment/HitPhysics.h"

#include "platform/Registry.h"
#include "platform/physics/Rigidbody.h"
#include "player/RayHit.h"

namespace peck {

void HitPhysics::CallHit() {
  RayHit* hit = rayHit.Get();
  Rigidbody* body = rigid.Get();
  if (!hit || !body) return;
  // Comes first, because a kinematic body ignores forces.
  body->isKinematic = false;
  const Vector3 point = hit->rayInfo.point;
  // Normalised, so distance does not change the push; off-centre hits also spin the body.
  body->AddForceAtPosition((point - hit->callerPosition).Normalized() * hit->rayStrenght, point, ForceMode::Impulse);
}

PECK_COMPONENT(HitPhysics) {
  type.Field("rayHit", &HitPhysics::rayHit)
      .Field("rigid", &HitPhysics::rigid)
      .Field("verticalHitFactor", &HitPhysics::verticalHitFactor)
      .Operation("CallHit", &HitPhysics::CallHit);
}

}  // namespace peck
