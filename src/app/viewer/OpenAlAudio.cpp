/*
 * Plays the engine's voices through a fixed pool of OpenAL sources, on either the default output
 * or a loopback device that renders into memory. A starting voice takes a free slot or displaces a
 * less important one, and its owner and serial then identify it for updates and stopping. Clips
 * are converted to 16-bit buffers on first use and shared by later voices. OpenAL calls act on the
 * current context, so the entry points that touch sources make the device's context current first.
 */
#include "app/viewer/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"

namespace peck::viewer {

namespace {

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

// The engine is left-handed with z forward; OpenAL is right-handed with -z forward.
void ToAl(Vector3 v, ALfloat out[3]) {
  // Flipping z alone changes the handedness: (1, 2, 3) becomes (1, 2, -3), so forward stays
  // forward and right stays right.
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

}  // namespace

std::unique_ptr<OpenAlDevice> OpenAlDevice::OpenDefault(std::string& error) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    error = "no audio output device (OpenAL error " + std::to_string(alcGetError(nullptr)) + ")";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context) {
    error = "cannot create an audio context";
    // No OpenAlDevice owns the device yet at this point, so it has to be closed by hand.
    alcCloseDevice(device);
    return nullptr;
  }
  std::unique_ptr<OpenAlDevice> d(new OpenAlDevice);
  d->device_ = device;
  d->context_ = context;
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  d->name_ = name ? name : "OpenAL";
  d->MakeCurrent();
  return d;
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::OpenLoopback(int frequency, std::string& error) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    error = "OpenAL has no loopback devices (ALC_SOFT_loopback)";
    return nullptr;
  }
  // The loopback calls belong to an extension, so they are looked up by name at run time, and a
  // missing one is reported like a failed open.
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  ALCdevice* device = open ? open(nullptr) : nullptr;
  if (!device) {
    error = "cannot open an OpenAL loopback device";
    return nullptr;
  }
  // Name and value pairs, ended by a 0. Stereo float output means that Render writes two floats
  // per frame, left and right interleaved.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, frequency, ALC_HRTF_SOFT, ALC_FALSE, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context) {
    error = "cannot create a loopback audio context";
    alcCloseDevice(device);
    return nullptr;
  }
  std::unique_ptr<OpenAlDevice> d(new OpenAlDevice);
  d->device_ = device;
  d->context_ = context;
  d->loopback_ = true;
  d->name_ = "loopback";
  d->MakeCurrent();
  return d;
}

OpenAlDevice::~OpenAlDevice() {
  // The order matters: a context must not be current when it is destroyed, and it has to be gone
  // before its device closes.
  if (alcGetCurrentContext() == Ctx(context_)) alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(Ctx(context_));
  if (device_) alcCloseDevice(Dev(device_));
}

void OpenAlDevice::MakeCurrent() {
  if (alcGetCurrentContext() != Ctx(context_)) alcMakeContextCurrent(Ctx(context_));
}

// Out must hold 2 × frames floats. On a normal output device this does nothing and leaves out
// untouched.
void OpenAlDevice::Render(float* out, int frames) {
  if (!loopback_) return;
  static auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (render) render(Dev(device_), out, frames);
}

OpenAlAudio::OpenAlAudio(std::unique_ptr<OpenAlDevice> device) : device_(std::move(device)) {
  device_->MakeCurrent();
  // Volume falls as reference / distance beyond the reference distance, with rolloff 1: a voice
  // with minDistance 2 plays at a quarter at distance 8. Nearer than the reference it stays at
  // full volume, and past the maximum distance it falls no further.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  slots_.resize(kMaxSources);
  for (Slot& s : slots_) alGenSources(1, &s.source);
}

OpenAlAudio::~OpenAlAudio() {
  device_->MakeCurrent();
  // Sources let go of their buffers first, because OpenAL refuses to delete a buffer that is still
  // attached to a source.
  for (Slot& s : slots_) {
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    alDeleteSources(1, &s.source);
  }
  for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer);
}

// Converts a clip once and keeps the buffer under the clip's address until the destructor, so
// changes to the samples after first use are not heard.
unsigned OpenAlAudio::BufferOf(const AudioClip& clip) {
  if (auto it = buffers_.find(&clip); it != buffers_.end()) return it->second;
  const std::vector<float>& samples = clip.Samples();
  // An empty clip still gets one silent sample, so the buffer is never empty.
  scratch_.resize(std::max<std::size_t>(samples.size(), 1));
  std::fill(scratch_.begin(), scratch_.end(), std::int16_t{0});
  // Clamping first keeps the result within 16 bits: 0.5 becomes 16384 and 1.5 becomes 32767
  // instead of overflowing.
  for (std::size_t i = 0; i < samples.size(); ++i)
    scratch_[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, scratch_.data(), static_cast<ALsizei>(scratch_.size() * sizeof(std::int16_t)),
               std::max(clip.frequency, 1));
  buffers_.emplace(&clip, buffer);
  return buffer;
}

// The serial tells apart several voices of one owner. Busy is checked because a released slot
// keeps its old owner and serial.
OpenAlAudio::Slot* OpenAlAudio::Find(ObjectId owner, std::uint32_t serial) {
  for (Slot& s : slots_)
    if (s.busy && s.owner == owner && s.serial == serial) return &s;
  return nullptr;
}

void OpenAlAudio::Apply(Slot& slot, const AudioVoice& voice) {
  const ALuint s = slot.source;
  alSourcef(s, AL_GAIN, std::max(voice.volume, 0.0f));
  alSourcef(s, AL_PITCH, std::clamp(voice.pitch, 0.01f, 8.0f));
  // The blend acts as a switch, not a mix: 0.5 and above is fully positioned, anything below is
  // flat.
  if (voice.spatialBlend >= 0.5f) {
    ALfloat p[3];
    ToAl(voice.position, p);
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcefv(s, AL_POSITION, p);
    alSourcef(s, AL_REFERENCE_DISTANCE, std::max(voice.minDistance, 0.01f));
    // The maximum never drops below the minimum: minDistance 5 with maxDistance 3 gives 5.
    alSourcef(s, AL_MAX_DISTANCE, std::max(voice.maxDistance, voice.minDistance));
    alSourcef(s, AL_ROLLOFF_FACTOR, 1);
  } else {
    const ALfloat zero[3] = {0, 0, 0};
    // Placed on the listener itself and without rolloff, the voice keeps its volume wherever the
    // listener goes.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcefv(s, AL_POSITION, zero);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0);
  }
}

void OpenAlAudio::VoiceStarted(const AudioVoice& voice) {
  if (!voice.clip) return;
  device_->MakeCurrent();
  Slot* slot = nullptr;
  for (Slot& s : slots_) {
    if (!s.busy) {
      slot = &s;
      break;
    }
  }
  if (!slot) {
    // Every source sounds: the least important one (highest priority number) gives way if this one matters more.
    Slot* worst = &*std::max_element(slots_.begin(), slots_.end(),
                                     [](const Slot& a, const Slot& b) { return a.priority < b.priority; });
    // Lower numbers matter more. If the worst slot has 128, a new voice with 200 is dropped, while
    // one with 128 or less takes the slot.
    if (worst->priority < voice.priority) return;
    Release(*worst);
    slot = worst;
  }
  const ALuint s = slot->source;
  // The source must be stopped before its buffer changes, since OpenAL rejects a new buffer on a
  // playing source.
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(BufferOf(*voice.clip)));
  alSourcei(s, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
  Apply(*slot, voice);
  // Set after the buffer is attached, because the offset refers to it, and before playing, so that
  // the voice starts partway in.
  alSourcef(s, AL_SEC_OFFSET, std::max(voice.time, 0.0f));
  alSourcePlay(s);
  slot->busy = true;
  slot->owner = voice.source;
  slot->serial = voice.serial;
  slot->priority = voice.priority;
}

void OpenAlAudio::Release(Slot& slot) {
  alSourceStop(slot.source);
  alSourcei(slot.source, AL_BUFFER, 0);
  slot.busy = false;
  slot.priority = 256;
}

void OpenAlAudio::VoiceStopped(ObjectId source, std::uint32_t serial) {
  device_->MakeCurrent();
  // A voice that was dropped at the start or displaced later has no slot, so its stop does
  // nothing.
  if (Slot* s = Find(source, serial)) Release(*s);
}

void OpenAlAudio::SourcePaused(ObjectId source, bool paused) {
  device_->MakeCurrent();
  for (Slot& s : slots_) {
    // Applies to every voice of the owner. A paused voice stays busy and keeps its slot.
    if (!s.busy || !(s.owner == source)) continue;
    if (paused)
      alSourcePause(s.source);
    else
      alSourcePlay(s.source);
  }
}

void OpenAlAudio::Update(const std::vector<AudioVoice>& voices, const AudioListenerPose& listener) {
  device_->MakeCurrent();
  if (listener.present) {
    ALfloat p[3], o[6];
    ToAl(listener.position, p);
    // Orientation is six floats, the forward vector followed by the up vector.
    ToAl(listener.rotation * Vector3::Forward(), o);
    ToAl(listener.rotation * Vector3::Up(), o + 3);
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, o);
    alListenerf(AL_GAIN, 1);
  } else {
    alListenerf(AL_GAIN, 0);  // nobody listens
  }
  // Voices without a slot are passed over; they are not started again when a slot becomes free.
  for (const AudioVoice& v : voices)
    if (Slot* s = Find(v.source, v.serial)) Apply(*s, v);
}

// Counts the slots in use, including paused voices and those whose sound has ended but which have
// not been reported as stopped.
int OpenAlAudio::Playing() const {
  int n = 0;
  for (const Slot& s : slots_) n += s.busy ? 1 : 0;
  return n;
}

}  // namespace peck::viewer
