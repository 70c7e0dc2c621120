/*
 * Loads an audio clip from a data node and synthesises its samples. LoadAsset fills the fields
 * through the table Describe sets up, then checks their ranges, and Samples relies on those ranges
 * when it first builds the buffer. The buffer is kept in mutable members, so a const clip can
 * still fill it once.
 */
#include "platform/audio/AudioClip.h"

#include "platform/Registry.h"

#include <cmath>
#include <cstdint>

namespace peck {

PECK_ASSET_KIND(AudioClip);

void AudioClip::Describe(RecordBuilder<AudioClip>& b) {
  RegisterEnum<AudioWaveform>("AudioWaveform", {{"Silence", AudioWaveform::Silence},
                                                {"Sine", AudioWaveform::Sine},
                                                {"Square", AudioWaveform::Square},
                                                {"Saw", AudioWaveform::Saw},
                                                {"Noise", AudioWaveform::Noise}});
  b.Field("name", &AudioClip::name)
      .Field("length", &AudioClip::length)
      .Field("frequency", &AudioClip::frequency)
      .Field("tone", &AudioClip::tone)
      .Field("waveform", &AudioClip::waveform)
      .Field("volume", &AudioClip::volume)
      .Field("file", &AudioClip::file);
}

bool AudioClip::LoadAsset(AudioClip& clip, const DataNode& node, LoadContext& c) {
  if (!node.IsMap()) {
    c.Error(node, "an audio clip is a map: {length: seconds, tone: Hz, waveform, volume, frequency, file}");
    return false;
  }
  // Fields missing from the node keep the clip's defaults, so the checks below also hold for
  // values nobody wrote.
  if (!LoadFields(RecordFields<AudioClip>(), &clip, node, c, "AudioClip")) return false;
  // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
  if (!(clip.length > 0)) {
    c.Error(node.Find("length") ? *node.Find("length") : node, "an audio clip needs a length above 0 seconds");
    return false;
  }
  if (clip.frequency < 1000 || clip.frequency > 192000) {
    // The default of 44100 passes the check, so a rate out of range was written in the node and
    // Find has something to return.
    c.Error(*node.Find("frequency"), "frequency must be 1000 to 192000 samples per second");
    return false;
  }
  if (clip.tone < 0 || !(clip.volume >= 0 && clip.volume <= 1)) {
    c.Error(node, "tone must be 0 Hz or more and volume 0 to 1");
    return false;
  }
  // Without a tone the phase stays at 0, so the default sine would be silent anyway. A waveform
  // that was written is kept, since Noise needs no tone.
  if (!node.Find("waveform") && clip.tone <= 0) clip.waveform = AudioWaveform::Silence;
  return true;
}


const std::vector<float>& AudioClip::Samples() const {
  if (synthesised_) return samples_;
  // Set for good: changing length, tone or volume after the first call does not alter the samples.
  synthesised_ = true;
  // Rounded to the nearest whole sample: 0.5 seconds at 44100 gives 22050.
  const auto count = static_cast<std::size_t>(std::lround(static_cast<double>(length) * frequency));
  samples_.assign(count, 0.0f);
  std::uint32_t noise = 0x12345678u;
  for (std::size_t i = 0; i < count; ++i) {
    // At tone 441 and frequency 44100 a cycle takes 100 samples, so sample 150 is at 1.5 cycles
    // and has phase 0.5.
    const double phase = std::fmod(static_cast<double>(i) * tone / frequency, 1.0);  // cycles, 0-1
    float v = 0;
    switch (waveform) {
      case AudioWaveform::Silence: v = 0; break;
      case AudioWaveform::Sine: v = static_cast<float>(std::sin(phase * 2 * 3.14159265358979323846)); break;
      case AudioWaveform::Square: v = phase < 0.5 ? 1.0f : -1.0f; break;
      case AudioWaveform::Saw: v = static_cast<float>(2 * phase - 1); break;
      case AudioWaveform::Noise:
        noise = noise * 1664525u + 1013904223u;  // a fixed sequence: the same clip sounds the same every run
        // The top 24 bits fit a float exactly; dividing by 2^23 gives 0 to just under 2, and
        // subtracting 1 centres that on 0.
        v = static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.0f;
        break;
    }
    samples_[i] = v * volume;
  }
  return samples_;
}

}  // namespace peck
