/*
 * Plays a clip on request and lets `once` decide whether later requests still reach it.
 */
#include "player/PlayAnimation.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/animation/ClipPlayer.h"

namespace peck {

void PlayAnimation::Play() {
  if (locked) return;
  if (ClipPlayer* player = anim.Get()) player->Play();
  // With `once` set, a request uses up the single play even if `anim` is empty.
  locked = once;
}

PECK_COMPONENT(PlayAnimation) {
  type.Field("anim", &PlayAnimation::anim)
      .Field("once", &PlayAnimation::once)
      .Field("locked", &PlayAnimation::locked)
      .Operation("Play", &PlayAnimation::Play);
}

}  // namespace peck
