/*
 * Adds match time when the object that takes the pickup carries the player tag, and registers the
 * fields and the peck operation under their scene-data names.
 */
#include "match/Clock.h"

#include "match/Item.h"
#include "match/MatchManager.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Renderer.h"
#include "player/RayHit.h"

namespace peck {

void Clock::Give(SceneObject* caller) {
  if (!caller->CompareTag("player")) return;
  // With no live match manager the bonus is dropped without a message.
  if (MatchManager* match = MatchManager::Instance()) match->AddTime(caller, timePoints);
}

PECK_COMPONENT(Clock) {
  // CallHit is inherited, so the cast selects the form without arguments and makes it a Clock
  // member pointer.
  type.Field("timePoints", &Clock::timePoints)
      .Field("item", &Clock::item)
      .Field("rayHit", &Clock::rayHit)
      .Field("rigid", &Clock::rigid)
      .Field("crumbAnim", &Clock::crumbAnim)
      .Field("crumbMesh", &Clock::crumbMesh)
      .Field("coll", &Clock::coll)
      .Field("rend", &Clock::rend)
      .Operation("CallHit", static_cast<void (Clock::*)()>(&Clock::CallHit));
}

}  // namespace peck
