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
class SoundManager;
class SoundPoolElement;

/// Run-long singleton. Makes `count` emitters of each type on its first frame, skips sounds too far from
/// the player, grows a type by one emitter whenever all of its emitters are taken, and can make an
/// emitter follow a moving object while it plays.
///
/// Growing must not make objects in the middle of play: the pooler keeps spare emitters, made when the
/// sound sets that may need them come into being (a level's objects, a pool's copies), one for each pooled
/// sound of the live sets beyond the emitters its type has. A type that grows takes a spare; the spares are
/// switched off and part of no type until then, so choosing an emitter still walks only the type's own
/// emitters.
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

  /// Counts the pooled sounds of `set` (once per set; sets call it when they are created) and makes spare
  /// emitters so that every type can grow to one emitter per pooled sound of the live sets without making
  /// objects during play.
  void PrepareFor(SoundManager& set);
  /// Spare emitters made ahead and not yet taken by a type.
  std::size_t SpareCount() const { return spares_.size(); }

  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  // One more emitter of type i: a spare when there is one, else a new copy of the template; false when
  // there is no template to copy.
  bool AddEmitter(int i);
  // A new copy of the template that lives as long as the pooler; false when there is none to copy.
  bool MakeEmitter(PooledAudio& out);
  // Makes spares until every type's emitters and the spares cover the live sets' pooled sounds.
  void MakeSpares();

  struct PreparedSet {
    Ref<SoundManager> set;
    std::vector<int> perType;  // pooled sounds of the set, by emitter type
  };
  std::vector<PreparedSet> prepared_;
  std::vector<PooledAudio> spares_;
  bool duplicate_ = false;
};

}  // namespace peck
