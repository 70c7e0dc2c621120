/*
 * Copies one delivered hit into the component's public fields, where the reacting side finds it;
 * invoking `Hit` is left to the deliverer.
 */
#include "player/RayHit.h"

#include "platform/Registry.h"

namespace peck {

void RayHit::SetRayHit(SceneObject* lcaller, const RaycastHit& lrayInfo, float lrayStrenght, bool lisAttack,
                       bool lforce, int ldamage, bool lisPick) {
  caller = lcaller;
  // The position is stored beside the reference, so a caller that moves afterwards does not change
  // it; a null caller leaves the previous hit's position in place.
  if (lcaller) callerPosition = lcaller->transform().Position();
  rayInfo = lrayInfo;
  rayStrenght = lrayStrenght;
  damage = ldamage;
  isAttack = lisAttack;
  force = lforce;
  isPick = lisPick;
}

PECK_COMPONENT(RayHit) {
  type.Field("caller", &RayHit::caller)
      .Field("callerPosition", &RayHit::callerPosition)
      .Field("rayInfo", &RayHit::rayInfo)
      .Field("rayStrenght", &RayHit::rayStrenght)
      .Field("Hit", &RayHit::Hit)
      .Field("InFocus", &RayHit::InFocus)
      .Field("OutFocus", &RayHit::OutFocus)
      .Field("isAttack", &RayHit::isAttack)
      .Field("isPick", &RayHit::isPick)
      .Field("force", &RayHit::force)
      .Field("damage", &RayHit::damage);
}

}  // namespace peck
