/*
 * Runs a world's audio each frame: it moves the sources forward, lists the voices that are
 * sounding, and gives that list and the listener's pose to the backend. Sources also tell the
 * backend directly when a voice starts or stops, using the same serial numbers as the list. Mixer
 * parameter values are kept here per mixer.
 */
#include "platform/audio/AudioService.h"

#include "platform/SceneObject.h"
#include "platform/audio/AudioMixer.h"

namespace peck {

AudioService::AudioService(World& world) : world_(world), backend_(std::make_unique<HeadlessAudioBackend>()) {
  // The voices of a frame are listed anew each frame: room for a crowd's worth from the start.
  voices_.reserve(kVoicesReserved);
}

void AudioService::SetBackend(std::unique_ptr<AudioBackend> backend) {
  // A null backend is swapped for the headless one, so backend_ is never null and callers need not
  // check it.
  backend_ = backend ? std::move(backend) : std::make_unique<HeadlessAudioBackend>();
}

// States are found by the mixer's address, so a copied mixer starts with values of its own. Use
// the reference at once: the first request for another mixer can move the states and leave it
// dangling.
std::vector<float>& AudioService::MixerValues(const AudioMixer& mixer) {
  for (MixerState& s : mixers_)
    if (s.mixer == &mixer) {
      if (s.values.size() != mixer.parameters.size()) s.values.resize(mixer.parameters.size(), 0.0f);
      return s.values;
    }
  MixerState& s = mixers_.emplace_back();
  s.mixer = &mixer;
  for (const AudioMixerParameter& p : mixer.parameters) s.values.push_back(p.defaultValue);
  return s.values;
}

AudioVoice AudioService::Describe(const AudioSource& source, const AudioClip* clip, float time, float volumeScale,
                                  std::uint32_t serial, bool loop) const {
  AudioVoice v;
  v.source = source.Id();
  v.serial = serial;
  v.clip = clip;
  v.time = time;
  v.loop = loop;
  v.volume = source.EffectiveVolume() * volumeScale;
  v.pitch = source.EffectivePitch();
  v.position = source.transform().Position();
  v.spatialBlend = source.spatialBlend;
  v.minDistance = source.minDistance;
  v.maxDistance = source.maxDistance;
  v.priority = source.priority;
  v.group = source.outputAudioMixerGroup;
  return v;
}

AudioListenerPose AudioService::ListenerPose() const {
  AudioListenerPose pose;
  for (const AudioListener* l : listeners.Items()) {
    // Entries can be null, so the first one that is not null is taken. With none, present keeps
    // its default.
    if (!l) continue;
    pose.present = true;
    pose.position = l->transform().Position();
    pose.rotation = l->transform().Rotation();
    break;
  }
  return pose;
}

void AudioService::OnFrame(float /*deltaTime*/) {
  const float realDelta = world_.time().unscaledDeltaTime;
  // Advancing comes before listing, so a sound that ends in this frame is left out and a looping
  // one is listed at its wrapped time.
  sources.ForEach([realDelta](AudioSource& s) { s.Advance(realDelta); });
  voices_.clear();
  for (const AudioSource* s : sources.Items()) {
    if (!s || s->paused_) continue;
    // The main voice has a scale of 1; one-shots carry their own scale and never loop.
    if (s->main_.playing) voices_.push_back(Describe(*s, s->main_.clip, s->main_.time, 1, s->main_.serial, s->loop));
    for (const AudioSource::Voice& v : s->oneShots_)
      if (v.playing) voices_.push_back(Describe(*s, v.clip, v.time, v.volumeScale, v.serial, false));
  }
  backend_->Update(voices_, ListenerPose());
}

}  // namespace peck
