#pragma once
// The player's music: one track at a time from a numbered list, faded through the mixer's music level.

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

class AudioClip;
class AudioMixer;
class AudioSource;

/// On the player's rig. Scenes and the match switch tracks by number; a switch fades the playing track
/// out, then starts the new one and fades it in. Fades write the level to the mixer's "_musicVolume" (in
/// dB: 0 on the curve is -80 dB, 1 is 0 dB) and run on real time, so they go on through a freeze.
class PlayerMusic : public Component {
 public:
  /// One track of the list.
  struct Track {
    const AudioClip* clip = nullptr;  ///< the music
    float volume = 1;                 ///< the source's volume while this track plays
    static void Describe(RecordBuilder<Track>& record);
  };

  Ref<AudioSource> source;          ///< the one music source
  std::vector<Track> clips;         ///< the numbered tracks
  int currentClip = -1;             ///< the track last started
  ValueCurve fadeIn;                ///< music level (0-1) over time while fading in; its length is the fade's at speed 1
  ValueCurve fadeOut;               ///< music level over time while fading out
  const AudioMixer* mixer = nullptr;  ///< exposes "_musicVolume"
  Routine fadeRoutine;              ///< the running fade

  /// Makes track `clipIndex` the playing music; `speed` scales the fade rate (1: the curves' own time).
  /// The playing track asked for again jumps to full level; another track is switched to after a fade-out.
  void PlayNext(int clipIndex, float speed);
  /// Fades the music out with `fadeOut` at `speed`.
  void StopMusic(float speed);

 private:
  Task PlayMusic(int clipIndex, float speed);
  void Fade(const ValueCurve& curve, float speed);
  Task FadeRoutine(const ValueCurve& curve, float speed);
  void Start(int clipIndex, float speed);
  void SetLevel(float curveValue) const;
  static float Level(float curveValue);
};

}  // namespace peck
