/*
 * Registers the configurable fields of an emitter type; `sources` is left out because the pooler
 * fills it.
 */
#include "audio/AudioEmitter.h"

#include "platform/Registry.h"

namespace peck {

void AudioEmitter::Describe(RecordBuilder<AudioEmitter>& record) {
  record.Field("name", &AudioEmitter::name)
      .Field("group", &AudioEmitter::group)
      .Field("count", &AudioEmitter::count)
      .Field("priority", &AudioEmitter::priority);
}

}  // namespace peck
