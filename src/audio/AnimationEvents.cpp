/*
 * Turns named animation events into numbered sounds: each operation passes its own id to
 * `PlaySound`, which forwards it to the sound set in `output`. The registration exposes the
 * operations under the names that clips call.
 */
#include "audio/AnimationEvents.h"

#include "audio/SoundManager.h"
#include "platform/Registry.h"

namespace peck {

// Without a sound set the event is silently ignored.
void AnimationEvents::PlaySound(int id) const {
  if (SoundManager* set = output.Get()) set->Play(id, 0);
}

void AnimationEvents::FootStep() { PlaySound(footstepId); }
void AnimationEvents::Scritch() { PlaySound(scritchId); }
void AnimationEvents::Yawn() { PlaySound(yawningId); }

PECK_COMPONENT(AnimationEvents) {
  type.Field("output", &AnimationEvents::output)
      .Field("footstepId", &AnimationEvents::footstepId)
      .Field("scritchId", &AnimationEvents::scritchId)
      .Field("yawningId", &AnimationEvents::yawningId)
      .Operation("FootStep", &AnimationEvents::FootStep)
      .Operation("Scritch", &AnimationEvents::Scritch)
      .Operation("Yawn", &AnimationEvents::Yawn);
}

}  // namespace peck
