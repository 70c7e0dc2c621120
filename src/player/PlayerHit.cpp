/*
 * Converts the hit stored in rayHit into a push and passes it to PlayerMovement::CallJump, which
 * starts the jump and the deflection.
 */
#include "player/PlayerHit.h"

#include <cstdio>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "player/PlayerManager.h"
#include "player/PlayerMovement.h"
#include "player/RayHit.h"

namespace peck {

void PlayerHit::CallHit() {
  const RayHit* r = rayHit.Get();
  PlayerManager* hub = playerManager.Get();
  PlayerMovement* m = hub ? hub->move.Get() : nullptr;
  if (!r || !m) return;

  const Vector3 n = r->rayInfo.normal.Normalized() * r->rayStrenght;
  // The absolute value pushes upward even for a downward normal. For an attack with n.y 5, factor
  // 2, limits 3 to 8, multiplier 4 and weight 1, up goes 10, 8, 2 and ends at 8, while an n.x of 5
  // ends at 20.
  float up = Mathf::Abs(n.y) * m->verticalJumpFactor;
  // For an attack the division here and the multiplication below cancel on the vertical push.
  if (r->isAttack) up = Mathf::Clamp(up, m->minVerticalJump, m->maxVerticalJump) / m->enemyAttackMultiplier;
  // The weight is a divisor and must not be zero.
  Vector3 j = Vector3{n.x, up, n.z} / m->weight;
  if (r->isAttack) j = j * m->enemyAttackMultiplier;
  m->CallJump(j, r->isAttack);

  char text[192];
  std::snprintf(text, sizeof text, "PLAYER HIT: js- (%.2f, %.2f, %.2f)  dir*str- (%.2f, %.2f, %.2f)  atk- %s", j.x,
                j.y, j.z, n.x, n.y, n.z, r->isAttack ? "True" : "False");
  Debug::Log(text);
}

PECK_COMPONENT(PlayerHit) {
  type.Field("playerManager", &PlayerHit::playerManager)
      .Field("rayHit", &PlayerHit::rayHit)
      .Operation("CallHit", &PlayerHit::CallHit);
}

}  // namespace peck
