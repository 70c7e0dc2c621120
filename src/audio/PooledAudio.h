#pragma once
// One emitter of a pooled emitter type: its audio source and its pool element.

#include "platform/Object.h"
#include "platform/audio/AudioSource.h"

namespace peck {

template <class R>
class RecordBuilder;

class SoundPoolElement;

/// Made by the `SoundPooler` for each emitter it creates.
struct PooledAudio {
  /// The emitter's audio source.
  Ref<AudioSource> audio;
  /// The emitter's `SoundPoolElement`.
  Ref<SoundPoolElement> spe;

  static void Describe(RecordBuilder<PooledAudio>& record);
};

}  // namespace peck
