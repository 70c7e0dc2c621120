#pragma once
// Positional sound through OpenAL Soft, behind the engine's audio backend seam.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace peck::viewer {

/// An OpenAL device and context, opened on the default output or as a loopback device that renders on
/// request (tests). Only one context is current at a time; the backend makes its own current.
class OpenAlDevice {
 public:
  /// The default output device; nullptr (and `error` set) when there is none, which means no sound.
  static std::unique_ptr<OpenAlDevice> OpenDefault(std::string& error);
  /// A loopback device rendering interleaved stereo floats at `frequency`.
  static std::unique_ptr<OpenAlDevice> OpenLoopback(int frequency, std::string& error);
  ~OpenAlDevice();

  /// Loopback devices only: renders `frames` stereo frames (left, right interleaved) into `out`.
  void Render(float* out, int frames);
  void MakeCurrent();
  bool IsLoopback() const { return loopback_; }
  const std::string& Name() const { return name_; }

 private:
  OpenAlDevice() = default;
  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  bool loopback_ = false;
  std::string name_;
};

/// Plays the voices the audio service announces as OpenAL sources: clips become 16-bit buffers (made
/// once per clip from its synthesised samples), positional voices (spatial blend at or above one half)
/// sit at their world position with inverse-distance attenuation between their minimum and maximum
/// distance, flat ones play at the listener. The listener follows the head camera. The engine's axes are
/// left-handed (z forward), OpenAL's right-handed, so z is mirrored on the way in. At most `kMaxSources`
/// voices sound at once; a further one takes the place of the least important.
class OpenAlAudio : public AudioBackend {
 public:
  static constexpr int kMaxSources = 32;

  explicit OpenAlAudio(std::unique_ptr<OpenAlDevice> device);
  ~OpenAlAudio() override;

  void VoiceStarted(const AudioVoice& voice) override;
  void VoiceStopped(ObjectId source, std::uint32_t serial) override;
  void SourcePaused(ObjectId source, bool paused) override;
  void Update(const std::vector<AudioVoice>& voices, const AudioListenerPose& listener) override;

  OpenAlDevice& device() { return *device_; }
  /// Voices sounding now.
  int Playing() const;

 private:
  struct Slot {
    unsigned source = 0;
    ObjectId owner;
    std::uint32_t serial = 0;
    int priority = 256;
    bool busy = false;
  };
  unsigned BufferOf(const AudioClip& clip);
  Slot* Find(ObjectId owner, std::uint32_t serial);
  void Apply(Slot& slot, const AudioVoice& voice);
  void Release(Slot& slot);

  std::unique_ptr<OpenAlDevice> device_;
  std::vector<Slot> slots_;
  std::unordered_map<const AudioClip*, unsigned> buffers_;
  std::vector<std::int16_t> scratch_;
};

}  // namespace peck::viewer
