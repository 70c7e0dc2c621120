/*
 * Turns trigger callbacks into hover state on the player's movement: entry makes this object the
 * lift source, each stay raises the flag again, and exit clears both.
 */
#include "environment/PlatformHover.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/physics/Collider.h"
#include "player/PlayerManager.h"
#include "player/PlayerMovement.h"

namespace peck {

PlayerMovement* PlatformHover::MovementOf(Collider& other) {
  SceneObject& go = other.sceneObject();
  if (!go.CompareTag("player")) return nullptr;
  // The tagged collider can sit anywhere in the player's tree, since the hub is sought on the
  // root.
  PlayerManager* hub = go.Root().GetComponent<PlayerManager>();
  return hub ? hub->move.Get() : nullptr;
}

void PlatformHover::OnTriggerEnter(Collider& other) {
  if (PlayerMovement* move = MovementOf(other)) {
    move->CallHover(&sceneObject(), hoverForce, hoverDistance);
    move->isHover = true;
  }
}

void PlatformHover::OnTriggerStay(Collider& other) {
  if (PlayerMovement* move = MovementOf(other)) move->isHover = true;
}

void PlatformHover::OnTriggerExit(Collider& other) {
  PlayerMovement* move = MovementOf(other);
  // Enter zone A, then B: the source is now B, so leaving A stops here and B keeps lifting.
  if (!move || move->hoverTransform.Get() != &sceneObject()) return;
  move->CallHover(nullptr, 0, 0);
  move->isHover = false;
}

PECK_COMPONENT(PlatformHover) {
  type.Field("hoverDistance", &PlatformHover::hoverDistance).Field("hoverForce", &PlatformHover::hoverForce);
}

}  // namespace peck
