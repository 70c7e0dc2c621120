/*
 * Plays one configured sound, either on the element's own sources or on an emitter borrowed from
 * the `SoundPooler`. `Play` first settles clip, volume and pitch into the `...Out` fields, then
 * picks the output and records it in `sourceOut`. `Stop` relies on that record and on
 * `pooledPlay_`, which tells whether a borrowed emitter still carries this sound.
 */
#include "audio/AudioElement.h"

#include "audio/SoundPoolElement.h"
#include "audio/SoundPooler.h"
#include "common/ExtensionMethods.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

void AudioElement::Describe(RecordBuilder<AudioElement>& record) {
  record.Field("name", &AudioElement::name)
      .Field("usePooler", &AudioElement::usePooler)
      .Field("poolerId", &AudioElement::poolerId)
      .Field("follow", &AudioElement::follow)
      .Field("size", &AudioElement::size)
      .Field("position", &AudioElement::position)
      .Field("overrideChannel", &AudioElement::overrideChannel)
      .Field("channel", &AudioElement::channel)
      .Field("sources", &AudioElement::sources)
      .Field("poly", &AudioElement::poly)
      .Field("clips", &AudioElement::clips)
      .Field("randomizeClip", &AudioElement::randomizeClip)
      .Field("loop", &AudioElement::loop)
      .Field("volume", &AudioElement::volume)
      .Field("volumeRange", &AudioElement::volumeRange)
      .Field("randomizeVolume", &AudioElement::randomizeVolume)
      .Field("pitch", &AudioElement::pitch)
      .Field("pitchRange", &AudioElement::pitchRange)
      .Field("randomizePitch", &AudioElement::randomizePitch)
      .Field("valueMin", &AudioElement::valueMin)
      .Field("valueMax", &AudioElement::valueMax)
      .Field("pitchByValue", &AudioElement::pitchByValue)
      .Field("volumeByValue", &AudioElement::volumeByValue);
}

void AudioElement::Play(float value) {
  if (randomizeClip) {
    SetRandomClip();
  } else {
    clipOut = clips.empty() ? nullptr : clips[0];
  }
  // Both start from the base values, so a sound with no random or value-driven setting doesn't
  // inherit the previous play's result.
  volumeOut = volume;
  pitchOut = pitch;
  if (randomizePitch) SetRandomPitch();
  if (randomizeVolume) SetRandomVolume();
  // Value-driven settings come last so that they replace a random draw.
  if (pitchByValue) SetPitchByValue(value);
  if (volumeByValue) SetVolumeByValue(value);

  if (!usePooler) {
    // Zero means there is no hand-out to compare, so `Stop` halts the source unconditionally.
    pooledPlay_ = 0;
    if (sources.empty()) {
      sourceOut.Reset();
      Debug::LogWarning("SOUND: \"" + name + "\" has no audio source to play on");
      return;
    }
    if (poly) {
      PlayPoly();
    } else {
      sourceOut = sources[0];
      PlayMono();
    }
    return;
  }

  pooledPlay_ = 0;
  SoundPooler* pooler = SoundPooler::Instance();
  AudioSource* played =
      pooler ? pooler->PlaySound(poolerId, position.Get(), clipOut, loop, volumeOut, pitchOut, size, follow)
             : nullptr;
  // When the pooler is absent or returns nothing, this empties `sourceOut`, and a later `Stop` has
  // no effect.
  sourceOut = played;
  if (played)
    if (auto* spe = played->sceneObject().GetComponent<SoundPoolElement>()) pooledPlay_ = spe->HandOuts();
}

void AudioElement::Stop() {
  AudioSource* source = sourceOut.Get();
  if (!source) return;
  if (pooledPlay_ != 0) {
    // The emitter may carry another sound by now; that one is not ours to stop.
    auto* spe = source->sceneObject().GetComponent<SoundPoolElement>();
    // If the count was 7 at our play and is 8 now, the emitter has been lent out again and is left
    // alone.
    if (spe && spe->HandOuts() != pooledPlay_) return;
  }
  source->Stop();
}

void AudioElement::PlayMono() {
  AudioSource* source = sourceOut.Get();
  if (!source) return;
  // Ends whatever the source was playing, which matters when `PlayPoly` had to pick a busy one.
  source->Stop();
  source->loop = loop;
  source->volume = volumeOut;
  source->pitch = pitchOut;
  source->clip = clipOut;
  source->Play();
}

void AudioElement::PlayPoly() {
  if (sources.empty()) {
    sourceOut.Reset();
    return;
  }
  // The last source that is not playing; when all play, any one of them is cut off.
  Ref<AudioSource> chosen;
  // The loop has no early exit, so a later free source replaces an earlier one: with 0 and 2 free
  // out of four, 2 is chosen. Empty references are passed over.
  for (const Ref<AudioSource>& s : sources) {
    AudioSource* source = s.Get();
    if (source && !source->IsPlaying()) chosen = s;
  }
  // The random pick may be an empty reference, in which case `PlayMono` returns without playing.
  if (!chosen) chosen = sources[static_cast<std::size_t>(Random::Range(0, static_cast<int>(sources.size())))];
  sourceOut = chosen;
  PlayMono();
}

void AudioElement::SetRandomClip() {
  // An empty clip list plays nothing rather than reading past its end.
  if (clips.empty()) {
    clipOut = nullptr;
    return;
  }
  clipOut = clips[static_cast<std::size_t>(Random::Range(0, static_cast<int>(clips.size())))];
}

// The range is a full width: pitch 1 with range 0.2 draws between 0.9 and 1.1.
void AudioElement::SetRandomPitch() { pitchOut = Random::Range(pitch - pitchRange / 2, pitch + pitchRange / 2); }

void AudioElement::SetRandomVolume() {
  volumeOut = Random::Range(volume - volumeRange / 2, volume + volumeRange / 2);
}

void AudioElement::SetPitchByValue(float value) {
  // Clamping keeps the result inside the spread: with values 0 to 10, pitch 1 and range 0.2, a
  // value of 5 gives 1.0, and both 10 and 25 give 1.1.
  const float v = Mathf::Clamp(value, valueMin, valueMax);
  pitchOut = pitch + ExtensionMethods::Remap(v, valueMin, valueMax, -pitchRange / 2, pitchRange / 2);
}

void AudioElement::SetVolumeByValue(float value) {
  const float v = Mathf::Clamp(value, valueMin, valueMax);
  // With values 0 to 4, volume 0.5 and range 0.4, a value of 1 remaps to -0.1 and gives 0.4.
  volumeOut = volume + ExtensionMethods::Remap(v, valueMin, valueMax, -volumeRange / 2, volumeRange / 2);
}

}  // namespace peck
