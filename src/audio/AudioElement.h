#pragma once
// One numbered sound of a sound set: which clips, how loud, at what pitch, and where it comes out.

#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace peck {

template <class R>
class RecordBuilder;

class SceneObject;

/// A sound of a `SoundManager` set. Either plays on the element's own sources or, with `usePooler`, on a
/// shared positional emitter of the `SoundPooler`. The `...Out` fields hold what the last play chose.
struct AudioElement {
  /// Label for editing; not used by code.
  std::string name;
  /// Play through the shared emitter pool instead of `sources`.
  bool usePooler = false;
  /// Pooled: index of the emitter type in `SoundPooler.emitters`.
  int poolerId = 0;
  /// Pooled: the emitter follows `position` while the sound plays.
  bool follow = false;
  /// Pooled: the emitter's minimum distance (radius of full volume) and the base of the cull distance.
  float size = 0;
  /// Pooled: where the sound plays.
  Ref<SceneObject> position;
  /// Pooled: starting this sound first stops every sound of the same set on the same `channel`.
  bool overrideChannel = false;
  /// Channel number compared by `overrideChannel`.
  int channel = 0;
  /// Own sources for sounds that do not use the pool.
  std::vector<Ref<AudioSource>> sources;
  /// Own sources: choose among all of them instead of always the first.
  bool poly = false;
  std::vector<const AudioClip*> clips;
  /// Draw a clip at random instead of taking the first.
  bool randomizeClip = false;
  bool loop = false;
  /// Base volume.
  float volume = 1;
  /// Full width of the random or value-driven volume spread.
  float volumeRange = 0;
  bool randomizeVolume = false;
  /// Base pitch.
  float pitch = 1;
  /// Full width of the random or value-driven pitch spread.
  float pitchRange = 0;
  bool randomizePitch = false;
  /// Range of the caller's value for value-driven pitch or volume.
  float valueMin = 0;
  float valueMax = 0;
  bool pitchByValue = false;
  bool volumeByValue = false;

  // Run time: what the last play chose.
  const AudioClip* clipOut = nullptr;
  /// The source the last play used; empty when a pooled play found no emitter or was culled.
  Ref<AudioSource> sourceOut;
  float volumeOut = volume;
  float pitchOut = pitch;

  /// Plays this sound with the caller's value (used only by value-driven pitch or volume).
  void Play(float value);
  /// Stops the source this sound last played on, if it still carries this sound.
  void Stop();
  /// Restarts `sourceOut` with the chosen clip, looping, volume and pitch.
  void PlayMono();
  /// Chooses one of the own sources (the last free one, else a random one), then `PlayMono()`.
  void PlayPoly();
  void SetRandomClip();
  void SetRandomPitch();
  void SetRandomVolume();
  /// Pitch from the caller's value: `valueMin`..`valueMax` onto `pitch` ± `pitchRange`/2.
  void SetPitchByValue(float value);
  /// Volume from the caller's value: `valueMin`..`valueMax` onto `volume` ± `volumeRange`/2.
  void SetVolumeByValue(float value);

  static void Describe(RecordBuilder<AudioElement>& record);

 private:
  // Which hand-out of a pooled emitter `sourceOut` refers to: a pooled emitter goes on to other sounds,
  // and stopping this sound must not cut theirs.
  unsigned pooledPlay_ = 0;
};

}  // namespace peck
