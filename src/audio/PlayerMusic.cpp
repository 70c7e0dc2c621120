/*
 * Switches and fades music on a single source. `PlayNext` starts a track at once when the source
 * is idle, or runs `PlayMusic` to fade out, wait and then start it. Every fade goes through
 * `Fade`, which keeps one in `fadeRoutine` and writes the mixer's music level, while the source's
 * own volume stays at the track's setting.
 */
#include "audio/PlayerMusic.h"

#include <string>

#include "common/ExtensionMethods.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"

namespace peck {

namespace {
constexpr const char* kMusicVolume = "_musicVolume";
constexpr float kSilentDb = -80;
constexpr float kFullDb = 0;

float LastValue(const ValueCurve& curve) { return curve.Empty() ? 0 : curve.Keys().back().value; }
}  // namespace

void PlayerMusic::Track::Describe(RecordBuilder<Track>& record) {
  record.Field("clip", &Track::clip).Field("volume", &Track::volume);
}

// Linear in decibels: a curve value of 0.5 gives -40 dB.
float PlayerMusic::Level(float curveValue) { return ExtensionMethods::Remap(curveValue, 0, 1, kSilentDb, kFullDb); }

void PlayerMusic::SetLevel(float curveValue) const {
  if (mixer) mixer->SetFloat(kMusicVolume, Level(curveValue));
}

void PlayerMusic::PlayNext(int clipIndex, float speed) {
  AudioSource* music = source.Get();
  if (!music) return;
  if (clipIndex < 0 || clipIndex >= static_cast<int>(clips.size())) {
    Debug::LogWarning("MUSIC: no track " + std::to_string(clipIndex) + " (" + std::to_string(clips.size()) +
                      " tracks)");
    return;
  }
  if (clipIndex == currentClip && music->IsPlaying()) {
    // The same track: straight to full level. A running fade is left alone and goes on writing the level.
    const float full = Level(LastValue(fadeIn));
    float level = 0;
    // The level already matches the end of the fade-in, so there is nothing to write.
    if (mixer && mixer->GetFloat(kMusicVolume, level) && level == full) return;
    SetLevel(LastValue(fadeIn));
    return;
  }
  if (music->IsPlaying()) {
    StartRoutine(PlayMusic(clipIndex, speed));
    return;
  }
  Start(clipIndex, speed);
}

// Only the level drops; the source keeps playing. Asking for the same track afterwards therefore
// raises the level again without restarting the clip.
void PlayerMusic::StopMusic(float speed) { Fade(fadeOut, speed); }

void PlayerMusic::Start(int clipIndex, float speed) {
  AudioSource* music = source.Get();
  if (!music) return;
  // The index is used unchecked here; `PlayNext` has tested its range.
  const Track& track = clips[static_cast<std::size_t>(clipIndex)];
  music->clip = track.clip;
  music->volume = track.volume;
  currentClip = clipIndex;
  music->Play();
  Fade(fadeIn, speed);
}

Task PlayerMusic::PlayMusic(int clipIndex, float speed) {
  Fade(fadeOut, speed);
  // The pause is one curve-second at this speed, whatever the fade-out's own length.
  const WaitSeconds pause{1 / speed};
  // Speed 2 waits 0.5 seconds, speed 0.5 waits 2.
  co_await pause;
  if (AudioSource* music = source.Get()) music->Stop();
  // Its fade-in replaces a fade-out that is still running when the pause ends.
  Start(clipIndex, speed);
}

void PlayerMusic::Fade(const ValueCurve& curve, float speed) {
  if (fadeRoutine.IsRunning()) StopRoutine(fadeRoutine);
  fadeRoutine = StartRoutine(FadeRoutine(curve, speed));
}

Task PlayerMusic::FadeRoutine(const ValueCurve& curve, float speed) {
  float f = 0;
  const float end = curve.Length();
  while (f < end) {
    // Speed scales progress along the curve: at speed 2, a curve of length 3 takes 1.5 real
    // seconds.
    f += Time::UnscaledDeltaTime() * speed;
    co_await NextFrame{};
    SetLevel(curve.Evaluate(f));
  }
  // Settles on the last key exactly, even for a curve of zero length, where the loop never runs.
  SetLevel(LastValue(curve));
}

PECK_COMPONENT(PlayerMusic) {
  type.Field("source", &PlayerMusic::source)
      .Field("clips", &PlayerMusic::clips)
      .Field("currentClip", &PlayerMusic::currentClip)
      .Field("fadeIn", &PlayerMusic::fadeIn)
      .Field("fadeOut", &PlayerMusic::fadeOut)
      .Field("mixer", &PlayerMusic::mixer)
      .Operation("StopMusic", &PlayerMusic::StopMusic);
}

}  // namespace peck
