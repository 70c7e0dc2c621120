/*
 * Turns the clip's length into a wait once on creation; each activation then starts a routine that
 * uses it.
 */
#include "ui/DisableOnStop.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/animation/ClipPlayer.h"

namespace peck {

void DisableOnStop::OnCreate() {
  const ClipPlayer* player = anim.Get();
  // A missing player or clip gives a wait of 0 seconds.
  clipWait_ = WaitSeconds{player && player->clip ? player->clip->length : 0};
}

void DisableOnStop::OnActivate() { StartRoutine(WaitAndDisable()); }

Task DisableOnStop::WaitAndDisable() {
  co_await clipWait_;
  // Listeners run while the object is still active.
  Disable.Invoke();
  sceneObject().SetActive(false);
}

PECK_COMPONENT(DisableOnStop) {
  type.Field("anim", &DisableOnStop::anim).Field("Disable", &DisableOnStop::Disable);
}

}  // namespace peck
