#pragma once
// One type of pooled emitter: its mixer group, voice priority and the emitters made so far.

#include <string>
#include <vector>

#include "audio/PooledAudio.h"
#include "platform/audio/AudioMixer.h"

namespace peck {

template <class R>
class RecordBuilder;

/// An emitter type of the `SoundPooler`, addressed by its position in `SoundPooler.emitters`.
struct AudioEmitter {
  /// Label; not used by code.
  std::string name;
  /// The mixer group every emitter of this type outputs to.
  const AudioMixerGroup* group = nullptr;
  /// Emitters made at start; raised by one each time the type grows.
  int count = 0;
  /// Voice priority of each emitter of this type.
  int priority = 128;
  /// The emitters of this type, in creation order (made by the pooler).
  std::vector<PooledAudio> sources;

  static void Describe(RecordBuilder<AudioEmitter>& record);
};

}  // namespace peck
