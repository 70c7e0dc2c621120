/*
 * Registers the two references that tie a pooled emitter's audio source to its pool element.
 */
#include "audio/PooledAudio.h"

#include "audio/SoundPoolElement.h"
#include "platform/Registry.h"

namespace peck {

void PooledAudio::Describe(RecordBuilder<PooledAudio>& record) {
  record.Field("audio", &PooledAudio::audio).Field("spe", &PooledAudio::spe);
}

}  // namespace peck
