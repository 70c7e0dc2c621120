/*
 * Plays one main clip and a fixed set of one-shots for a component, keeping time by itself so that
 * sounds end even with no real audio output. Starting and ending go through StartVoice and
 * EndVoice, which keep the playing flag and the backend's notices in step. The AudioService calls
 * Advance each frame, which moves the voices on and ends those that are done. One paused flag
 * covers the main clip and the one-shots together.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/ServiceCount.h"
#include "platform/World.h"
#include "platform/audio/AudioService.h"

namespace peck {

float AudioSource::EffectivePitch() const {
  const AudioMixerGroup* g = outputAudioMixerGroup;
  return pitch * (g && g->mixer ? g->mixer->Pitch(*g) : 1.0f);
}

float AudioSource::EffectiveVolume() const {
  if (mute) return 0;
  const AudioMixerGroup* g = outputAudioMixerGroup;
  return volume * (g && g->mixer ? g->mixer->Gain(*g) : 1.0f);
}

void AudioSource::StartVoice(Voice& v, const AudioClip* c, float volumeScale, bool isMain) {
  AudioService& service = sceneObject().world().Service<AudioService>();
  // A reused slot first reports its old sound as stopped, while v.serial still names it; the new
  // serial then identifies the new sound.
  if (v.playing) EndVoice(v);
  v.clip = c;
  v.time = 0;
  v.volumeScale = volumeScale;
  v.serial = service.NextSerial();
  v.playing = true;
  service.backend().VoiceStarted(service.Describe(*this, c, 0, volumeScale, v.serial, isMain && loop));
}

void AudioSource::EndVoice(Voice& v) {
  // Makes ending a voice twice harmless, so Stop can call this on every slot without sending extra
  // notices.
  if (!v.playing) return;
  v.playing = false;
  if (auto* service = sceneObject().world().FindService<AudioService>()) service->backend().VoiceStopped(Id(), v.serial);
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Debug::LogWarning("Can not play a disabled audio source (" + sceneObject().Name() + ")");
    return;
  }
  paused_ = false;
  // With no clip, Play acts as a stop for the main voice; one-shots carry on.
  if (!clip) {
    EndVoice(main_);
    main_.time = 0;
    return;
  }
  StartVoice(main_, clip, 1, true);
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
  if (!oneShot) return;
  if (!IsActiveAndEnabled()) {
    Debug::LogWarning("Can not play a disabled audio source (" + sceneObject().Name() + ")");
    return;
  }
  // A free slot, else the oldest one-shot gives way.
  Voice* slot = &oneShots_[0];
  for (Voice& v : oneShots_) {
    if (!v.playing) {
      slot = &v;
      break;
    }
    // Serials grow with each start, so the lowest one belongs to the oldest sound. With all 8
    // slots playing, that one is replaced.
    if (v.serial < slot->serial) slot = &v;
  }
  StartVoice(*slot, oneShot, volumeScale, false);
}

void AudioSource::Stop() {
  EndVoice(main_);
  main_.time = 0;
  for (Voice& v : oneShots_) EndVoice(v);
  paused_ = false;
}

void AudioSource::Pause() {
  // Does nothing when nothing sounds, so a silent source never becomes paused.
  if (paused_ || !IsPlaying()) return;
  paused_ = true;
  if (auto* service = sceneObject().world().FindService<AudioService>()) service->backend().SourcePaused(Id(), true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (auto* service = sceneObject().world().FindService<AudioService>()) service->backend().SourcePaused(Id(), false);
}

bool AudioSource::IsPlaying() const {
  if (paused_) return false;
  if (main_.playing) return true;
  for (const Voice& v : oneShots_)
    if (v.playing) return true;
  return false;
}

void AudioSource::SetTime(float seconds) {
  // Without a clip the range is 0 to 0, so the time becomes 0.
  const float length = clip ? clip->length : 0;
  main_.time = std::clamp(seconds, 0.0f, length);
}

void AudioSource::Advance(float deltaTime) {
  // Most sources are silent in any frame (a pool's spare emitters, sets waiting for their cue).
  if (!IsPlaying()) return;
  // The voice remembers the clip it started with, so assigning another, or null, is noticed here
  // at the next step. One-shots are not affected.
  if (main_.playing && main_.clip != clip) {
    // The clip was swapped while playing: what played ends.
    EndVoice(main_);
    main_.time = 0;
  }
  // The absolute value makes a negative pitch run forward in time, so such a sound still reaches
  // its end. At pitch 2 a one-second clip lasts half a second.
  const float rate = std::fabs(EffectivePitch());
  const float step = deltaTime * rate;
  if (main_.playing) {
    main_.time += step;
    const float length = main_.clip->length;
    if (main_.time >= length) {
      if (loop && length > 0) {
        // Keeps the overshoot so that loops do not drift: 2.3 seconds into a 2-second clip becomes
        // 0.3. fmod also copes with a step longer than the clip.
        main_.time = std::fmod(main_.time, length);
      } else {
        EndVoice(main_);
        main_.time = 0;
      }
    }
  }
  for (Voice& v : oneShots_) {
    if (!v.playing) continue;
    v.time += step;
    if (v.time >= v.clip->length) EndVoice(v);
  }
}

// Counted from the moment it is put on its object, once the service exists (it is not made early for it).
void AudioSource::OnAttach() { counted_ = CountInService(*this, &AudioService::sources); }
void AudioSource::OnDetach() { UncountInService(*this, &AudioService::sources, counted_); }

void AudioSource::OnActivate() {
  // Joins the list before playing, so the service already advances the source when its first sound
  // starts.
  sceneObject().world().Service<AudioService>().sources.Add(this);
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDeactivate() {
  // Ends the voices before leaving the list, because the service would no longer advance them to
  // their end.
  Stop();
  if (auto* service = sceneObject().world().FindService<AudioService>()) service->sources.Remove(this);
}

PECK_COMPONENT(AudioSource) {
  type.Field("clip", &AudioSource::clip)
      .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)
      .Field("mute", &AudioSource::mute)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("loop", &AudioSource::loop)
      .Field("priority", &AudioSource::priority)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Operation("Play", &AudioSource::Play)
      .Operation("Stop", &AudioSource::Stop)
      .Operation("Pause", &AudioSource::Pause)
      .Operation("UnPause", &AudioSource::UnPause);
}

}  // namespace peck
