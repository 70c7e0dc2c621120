#pragma once
// The slow-motion sound: bends the mixer's master pitch along a curve over real time.

#include "platform/Component.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

class AudioMixer;

/// On the player's rig. `DoRepitch` plays `blastPitch` on the mixer's "_masterPitch" (a rate, 1 = normal)
/// over unscaled time, so it runs through the explosion's freeze; a new bend replaces a running one.
class PitchBend : public Component {
 public:
  ValueCurve blastPitch;              ///< pitch over real seconds
  Routine pitchRoutine;               ///< the running bend
  const AudioMixer* mixer = nullptr;  ///< exposes "_masterPitch"

  /// Bends the pitch along `blastPitch`.
  void DoRepitch();

 private:
  void Pitch(const ValueCurve& curve);
  Task PitchRoutine(const ValueCurve& curve);
};

}  // namespace peck
