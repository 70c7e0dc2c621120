#pragma once
// The shared pool of positional emitters, a few per emitter type, that pooled sounds play on.

#include <vector>

#include "audio/AudioEmitter.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace peck {

class SceneObject;
class SoundPoolElement;

/// Run-long singleton. Makes `count` emitters of each type on its first frame, skips sounds too far from
/// the player, grows a type by one emitter whenever all of its emitters are taken, and can make an
/// emitter follow a moving object while it plays.
class SoundPooler : public Component {
 public:
  /// The live pooler, or nullptr.
  static SoundPooler* Instance();

  /// Template of an emitter: a scene object with an audio source and a `SoundPoolElement`.
  Ref<SceneObject> sourcePrefab;
  /// A pooled sound farther from the player than this times its `size` is not played.
  float maxDistanceMultiplicator = 0;
  /// The emitter types; a sound's `poolerId` indexes this list.
  std::vector<AudioEmitter> emitters;

  // Run-time scratch of the last PlaySound.
  Ref<AudioSource> targetSource;
  Ref<SoundPoolElement> spe;
  bool success = false;

  /// Plays `clip` on a free emitter of type `index` at the current position of `position`, with looping,
  /// volume, pitch and minimum distance `size`; `copy` makes the emitter follow `position`.
  /// Returns the emitter's source, or nullptr when the sound was culled or no emitter took it.
  AudioSource* PlaySound(int index, SceneObject* position, const AudioClip* clip, bool loop, float volume,
                         float pitch, float size, bool copy);
  /// Silences every emitter of every type and ends every follow. Called when a scene change begins.
  void StopAll();

  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  // Copies the template as one more emitter of type i; false when there is no template to copy.
  bool AddEmitter(int i);

  bool duplicate_ = false;
};

}  // namespace peck
