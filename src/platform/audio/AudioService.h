#pragma once
// The world's audio: advances every running source by the unscaled frame time, keeps the mixers' parameter
// values, and hands what plays to the backend.

#include <memory>
#include <vector>

#include "platform/World.h"
#include "platform/ComponentList.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"

namespace peck {

class AudioMixer;

/// Made on first use. The backend is the headless one unless another is installed. Sound runs on real
/// time: a time scale of 0 (a freeze) does not hold it; slowing it is the mixer's pitch.
class AudioService : public WorldService {
 public:
  explicit AudioService(World& world);
  /// Advances every source by the frame's unscaled time (the scaled time it is handed is not used).
  void OnFrame(float deltaTime) override;

  /// Installs a backend (nullptr: back to the headless one). Sounds playing now are not re-announced.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }

  /// The current parameter values of a mixer in this world, made from its defaults on first use.
  std::vector<float>& MixerValues(const AudioMixer& mixer);

  /// Describes a voice of `source` for the backend.
  AudioVoice Describe(const AudioSource& source, const AudioClip* clip, float time, float volumeScale,
                      std::uint32_t serial, bool loop) const;
  /// The next play's serial number.
  std::uint32_t NextSerial() { return ++serial_; }
  /// The first running listener's pose.
  AudioListenerPose ListenerPose() const;

  ComponentList<AudioSource> sources;
  ComponentList<AudioListener> listeners;

 private:
  struct MixerState {
    const AudioMixer* mixer;
    std::vector<float> values;
  };
  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<MixerState> mixers_;
  static constexpr std::size_t kVoicesReserved = 512;
  std::vector<AudioVoice> voices_;  // reused every frame
  std::uint32_t serial_ = 0;
};

}  // namespace peck
