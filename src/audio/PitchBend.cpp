/*
 * Drives the mixer's master pitch along a curve, one step per frame, in a routine that `Pitch`
 * restarts on each request.
 */
#include "audio/PitchBend.h"

#include "platform/Registry.h"
#include "platform/Time.h"
#include "platform/audio/AudioMixer.h"

namespace peck {

namespace {
constexpr const char* kMasterPitch = "_masterPitch";
}

void PitchBend::DoRepitch() { Pitch(blastPitch); }

void PitchBend::Pitch(const ValueCurve& curve) {
  // Two bends at once would both write the same mixer parameter.
  if (pitchRoutine.IsRunning()) StopRoutine(pitchRoutine);
  pitchRoutine = StartRoutine(PitchRoutine(curve));
}

// The routine keeps a reference across frames, so the curve must outlive it, as the member
// `blastPitch` does.
Task PitchBend::PitchRoutine(const ValueCurve& curve) {
  float f = 0;
  const float end = curve.Length();
  while (f < end) {
    f += Time::UnscaledDeltaTime();
    co_await NextFrame{};
    if (mixer) mixer->SetFloat(kMasterPitch, curve.Evaluate(f));
  }
  // A curve that ends away from the normal pitch leaves the mixer there.
  if (mixer && !curve.Empty()) mixer->SetFloat(kMasterPitch, curve.Keys().back().value);
}

PECK_COMPONENT(PitchBend) {
  type.Field("blastPitch", &PitchBend::blastPitch)
      .Field("mixer", &PitchBend::mixer)
      .Operation("DoRepitch", &PitchBend::DoRepitch);
}

}  // namespace peck
