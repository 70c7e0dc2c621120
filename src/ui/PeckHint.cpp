/*
 * Pops the hint in on activation and out on the player's first contact.
 */
#include "ui/PeckHint.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/physics/Collider.h"
#include "ui/CurvePop.h"

namespace peck {

void PeckHint::OnActivate() { CurvePop(&sceneObject(), fade, true); }

void PeckHint::OnTriggerEnter(Collider& other) {
  // `locked` is not cleared on activation, so a hint switched on again pops in but no longer
  // reacts to the player.
  if (locked || !other.sceneObject().CompareTag("player")) return;
  Reached.Invoke();
  CurvePop(&sceneObject(), fade, false);
  locked = true;
}

PECK_COMPONENT(PeckHint) {
  type.Field("fade", &PeckHint::fade).Field("Reached", &PeckHint::Reached).Field("locked", &PeckHint::locked);
}

}  // namespace peck
