#pragma once
// Audio sources: a clip played at a volume and pitch, flat or positional, through a mixer group.

#include <array>
#include <cstdint>

#include "platform/Component.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

namespace peck {

/// Plays `clip` (and one-shots on top of it). A sound plays for its clip's length divided by its pitch
/// (the source's pitch times its mixer group's), in unscaled seconds, then stops unless `loop` is set. The
/// audio service advances it after the components' per-frame calls. Switching the object or the
/// component off stops it; switching it on plays `clip` when `playOnAwake` is set. Changing `clip` while
/// it plays stops it.
class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;
  const AudioMixerGroup* outputAudioMixerGroup = nullptr;  ///< nullptr: straight to the output
  bool mute = false;
  bool playOnAwake = true;
  bool loop = false;
  int priority = 128;        ///< 0 most important, 256 least
  float volume = 1;          ///< 0-1
  float pitch = 1;           ///< playback rate
  float spatialBlend = 0;    ///< 0 flat, 1 positional
  float minDistance = 1;     ///< metres
  float maxDistance = 500;   ///< metres

  /// Plays `clip` from its start (restarting it if it plays); one-shots go on.
  void Play();
  /// Plays `oneShot` once on top of whatever plays, at `volume` × `volumeScale`; does not change `clip`.
  void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1);
  /// Stops the clip and every one-shot; the time goes back to 0.
  void Stop();
  /// Holds everything where it is; `UnPause` goes on from there, `Play` starts over.
  void Pause();
  void UnPause();

  /// Whether anything plays: the clip or a one-shot, and not paused.
  bool IsPlaying() const;
  bool IsPaused() const { return paused_; }
  /// Seconds into `clip`.
  float time() const { return main_.time; }
  /// Moves the clip's play position (clamped to the clip).
  void SetTime(float seconds);

  /// The rate sounds play at now: `pitch` times the output group's pitch.
  float EffectivePitch() const;
  /// Linear volume now: `volume` times the output group's gain (0 when muted).
  float EffectiveVolume() const;

  /// One step of `deltaTime` unscaled seconds (the audio service calls it).
  void Advance(float deltaTime);

  /// One-shots a source keeps at once; a further one replaces the oldest.
  static constexpr int kMaxOneShots = 8;

  void OnAttach() override;
  void OnDetach() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  bool counted_ = false;  // counted in its service's list, which keeps room for it
  friend class AudioService;
  struct Voice {
    const AudioClip* clip = nullptr;
    float time = 0;
    float volumeScale = 1;
    std::uint32_t serial = 0;
    bool playing = false;
  };
  void StartVoice(Voice& v, const AudioClip* c, float volumeScale, bool isMain);
  void EndVoice(Voice& v);

  Voice main_;
  std::array<Voice, kMaxOneShots> oneShots_{};
  bool paused_ = false;
};

}  // namespace peck
