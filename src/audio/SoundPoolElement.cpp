/*
 * Keeps the state of one pooled emitter with two routines: one holds the busy flag up until the
 * next frame, the other moves the emitter along with a target while its source plays.
 */
#include "audio/SoundPoolElement.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

void SoundPoolElement::OnCreate() { thisSource = GetComponent<AudioSource>(); }

void SoundPoolElement::Attach(SceneObject* element) {
  Detatch();
  target = element;
  loop = StartRoutine(FollowRoutine());
}

void SoundPoolElement::Detatch() {
  // Once the follow routine has ended by itself there is nothing to stop, and target keeps its
  // last value.
  if (!running) return;
  StopRoutine(loop);
  target.Reset();
  running = false;
}

void SoundPoolElement::SetBusy() {
  busy = true;
  // An older routine still waiting would clear the flag too early for the newer sound.
  StopRoutine(busyLoop_);
  busyLoop_ = StartRoutine(BusyRoutine());
}

Task SoundPoolElement::BusyRoutine() {
  co_await NextFrame{};
  busy = false;
}

Task SoundPoolElement::FollowRoutine() {
  running = true;
  for (;;) {
    // Both references are looked up again each frame, since either object may go away between
    // frames.
    SceneObject* followed = target.Get();
    AudioSource* source = thisSource.Get();
    // A destroyed target ends the follow like a switched-off one; the sound plays on where it stands.
    if (!followed || !followed->ActiveSelf() || !source || !source->IsPlaying()) {
      running = false;
      co_return;
    }
    transform().SetPosition(followed->transform().Position());
    co_await NextFrame{};
  }
}

PECK_COMPONENT(SoundPoolElement) {
  type.Operation("Attach", &SoundPoolElement::Attach)
      .Operation("Detatch", &SoundPoolElement::Detatch)
      .Operation("SetBusy", &SoundPoolElement::SetBusy);
}

}  // namespace peck
