/*
 * Forwards walk, hit and fly events to the body and beak animators, skipping a part whose
 * reference is empty. PlayerMode asks for the walk when a peck acts, PlayerMovement for the hit
 * and the fly flag.
 */
#include "player/PlayerAnimations.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/animation/Animator.h"
#include "player/PlayAnimation.h"

namespace peck {

void PlayerAnimations::OnActivate() {
  // When startsWithBody is true nothing is switched on; the objects keep the state they already
  // have.
  if (!startsWithBody) SetActive(false);
}

void PlayerAnimations::SetActive(bool active) {
  if (Animator* a = body.Get()) a->sceneObject().SetActive(active);
  if (Animator* a = beak.Get()) a->sceneObject().SetActive(active);
}

void PlayerAnimations::CallHit() {
  if (Animator* a = body.Get()) a->SetTrigger("hit");
  if (Animator* a = beak.Get()) a->SetTrigger("hit");
}

void PlayerAnimations::CallWalk() {
  if (Animator* a = body.Get()) a->SetTrigger("walk");
  if (Animator* a = beak.Get()) a->SetTrigger("walk");
  // While the cursor's `once` is set, walks after the first one stop at its lock.
  if (PlayAnimation* c = cursor.Get()) c->Play();
}

void PlayerAnimations::SetFly(bool set) {
  if (Animator* a = body.Get()) a->SetBool("fly", set);
}

PECK_COMPONENT(PlayerAnimations) {
  type.Field("startsWithBody", &PlayerAnimations::startsWithBody)
      .Field("body", &PlayerAnimations::body)
      .Field("beak", &PlayerAnimations::beak)
      .Field("cursor", &PlayerAnimations::cursor)
      .Operation("SetActive", &PlayerAnimations::SetActive)
      .Operation("CallHit", &PlayerAnimations::CallHit)
      .Operation("CallWalk", &PlayerAnimations::CallWalk)
      .Operation("SetFly", &PlayerAnimations::SetFly);
}

}  // namespace peck
