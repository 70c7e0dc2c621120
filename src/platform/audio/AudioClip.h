#pragma once
// Audio clips: a length in seconds and, on request, samples (synthesised from a tone for now).

#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Assets.h"

namespace peck {

/// Waveforms a clip can be synthesised from.
enum class AudioWaveform { Silence, Sine, Square, Saw, Noise };

/// An audio clip asset: `{length: 0.5, tone: 440, waveform: Sine, volume: 0.5}`. Headless play needs only
/// the length; `Samples()` synthesises mono samples at `frequency` on its first call, so long tracks cost
/// nothing until a real backend asks. `file` names a sound file for a backend that reads files.
class AudioClip {
 public:
  static constexpr std::string_view kAssetKind = "AudioClip";
  static bool LoadAsset(AudioClip& clip, const DataNode& node, LoadContext& context);

  AudioClip() = default;
  AudioClip(std::string name, float length, float tone = 0)
      : name(std::move(name)), length(length), tone(tone), waveform(tone > 0 ? AudioWaveform::Sine : AudioWaveform::Silence) {}

  /// The clip's name: as written, else the name it has in the asset library.
  const std::string& Name() const { return name; }
  /// Mono samples in -1..1, `length` × `frequency` of them, made on the first call.
  const std::vector<float>& Samples() const;

  std::string name;
  float length = 1;        ///< seconds at pitch 1
  int frequency = 44100;   ///< samples per second
  float tone = 0;          ///< Hz of the synthesised waveform
  AudioWaveform waveform = AudioWaveform::Sine;
  float volume = 0.5f;     ///< peak of the synthesised waveform, 0-1
  std::string file;

  static void Describe(RecordBuilder<AudioClip>& b);

 private:
  mutable std::vector<float> samples_;
  mutable bool synthesised_ = false;
};

}  // namespace peck
