#pragma once
// The seam between the audio state the game drives and whatever makes sound of it. The audio service
// keeps every source's state (clip, time, playing) and tells its backend what plays; a positional-audio
// backend (OpenAL Soft) can later turn the same calls into sound without any change to the game.

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace peck {

class AudioClip;
struct AudioMixerGroup;

/// One sound being played: a source's clip or one of its one-shots, as the backend should render it now.
struct AudioVoice {
  ObjectId source;             ///< the AudioSource playing it
  std::uint32_t serial = 0;    ///< grows with every play, so a restarted sound is a new voice
  const AudioClip* clip = nullptr;
  float time = 0;              ///< seconds into the clip
  bool loop = false;
  float volume = 1;            ///< linear: source volume × one-shot scale × mixer gain; 0 when muted
  float pitch = 1;             ///< rate: source pitch × mixer pitch
  Vector3 position;            ///< world position of the source
  float spatialBlend = 0;      ///< 0 = flat (2D), 1 = fully positional (3D)
  float minDistance = 1;       ///< metres of full volume
  float maxDistance = 500;     ///< metres where attenuation stops
  int priority = 128;          ///< 0 most important, 256 least
  const AudioMixerGroup* group = nullptr;
};

/// Where the sound is heard from.
struct AudioListenerPose {
  bool present = false;  ///< false when no listener runs
  Vector3 position;
  Quaternion rotation = Quaternion::Identity();
};

/// Receives what the audio service decides. Every call happens on the main thread.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// A voice starts from `voice.time`.
  virtual void VoiceStarted(const AudioVoice& /*voice*/) {}
  /// A voice ended (stopped, or its clip ran out without looping).
  virtual void VoiceStopped(ObjectId /*source*/, std::uint32_t /*serial*/) {}
  /// A source was paused or resumed; its voices keep their serials.
  virtual void SourcePaused(ObjectId /*source*/, bool /*paused*/) {}
  /// Once a frame, after the service advanced every source: every voice playing now and the listener.
  virtual void Update(const std::vector<AudioVoice>& /*voices*/, const AudioListenerPose& /*listener*/) {}
};

/// The default backend: makes no sound and keeps counts, for tests and the headless runner.
class HeadlessAudioBackend : public AudioBackend {
 public:
  void VoiceStarted(const AudioVoice&) override { ++started; }
  void VoiceStopped(ObjectId, std::uint32_t) override { ++stopped; }
  void Update(const std::vector<AudioVoice>& voices, const AudioListenerPose&) override {
    playing = static_cast<int>(voices.size());
  }

  long started = 0;
  long stopped = 0;
  int playing = 0;  ///< voices in the last update
};

}  // namespace peck
