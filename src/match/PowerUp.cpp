/*
 * Hands the configured power state to the player who takes the pickup; the taking itself is
 * inherited from TakenPickup.
 */
#include "match/PowerUp.h"

#include "match/Item.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Renderer.h"
#include "player/PlayerManager.h"
#include "player/RayHit.h"

namespace peck {

// Goes from the caller's PlayerManager to its mode; a caller lacking either gets no power.
// `caller` itself must not be null.
void PowerUp::Give(SceneObject* caller) {
  const PlayerManager* player = caller->GetComponent<PlayerManager>();
  if (PlayerMode* mode = player ? player->mode.Get() : nullptr) mode->UpdateState(powerUp, true);
}

// The cast picks the parameterless form of the inherited CallHit as a PowerUp member.
PECK_COMPONENT(PowerUp) {
  type.Field("powerUp", &PowerUp::powerUp)
      .Field("item", &PowerUp::item)
      .Field("rayHit", &PowerUp::rayHit)
      .Field("rigid", &PowerUp::rigid)
      .Field("crumbAnim", &PowerUp::crumbAnim)
      .Field("crumbMesh", &PowerUp::crumbMesh)
      .Field("coll", &PowerUp::coll)
      .Field("rend", &PowerUp::rend)
      .Operation("CallHit", static_cast<void (PowerUp::*)()>(&PowerUp::CallHit));
}

}  // namespace peck
