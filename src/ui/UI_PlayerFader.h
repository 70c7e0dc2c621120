#pragma once
// The screen fader: the black cover in front of the player's eyes, and the scene-change hand-shake.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class AnimationClip;
class ClipPlayer;
class Renderer;

/// Closes (fades in to black) before a scene change, on a death and while the head is in a wall, and
/// opens (fades out) afterwards. Tracked fades (`FadeIn`, `FadeOut`) lock the player, wait for each other
/// and end with `FadeMessage`, which drives the scene loader and the scene's set-up; simple fades only
/// play a clip. A fade is a clip played on the cover: the fader waits for it and switches the cover.
class UI_PlayerFader : public Component {
 public:
  Ref<ClipPlayer> anim;                ///< plays the fade clips on the cover
  const AnimationClip* outClip = nullptr;  ///< the opening clip: the cover fades away
  const AnimationClip* inClip = nullptr;   ///< the closing clip: the cover fades in to black
  Ref<Renderer> rend;                  ///< the cover: on for closing fades, off after opening fades
  bool locked = false;                 ///< a tracked fade plays; others wait, simple ones are refused

  /// The player's fader: the one the head-locked display names; nullptr without one.
  static UI_PlayerFader* OfPlayer();

  /// Plays the closing sound (5 of the player's set) and a tracked fade with `inClip`; the cover stays on.
  void FadeIn();
  /// Plays the opening sound (4) and a tracked fade with `outClip`; the cover goes off at its end.
  void FadeOut();
  /// Plays `clip` unless a tracked fade plays and `force` is false; no lock, no message.
  void SimpleFade(const AnimationClip* clip, bool force);
  /// Holds the cover at the first frame of `clip`: plays it at speed 0.
  void ResetFrame(const AnimationClip* clip);
  /// The end of every tracked fade: starts a waiting scene load, hands a revealed scene its start, or
  /// runs the scene set-up's player-in or player-out hook.
  void FadeMessage();

  /// The end-of-fade step for `fader`, or, with nullptr, for a fade that could not play (no fader): then
  /// a re-opening after a death ends at once too.
  static void Dispatch(UI_PlayerFader* fader);

  void OnCreate() override;

 private:
  Task Fade(const AnimationClip* clip, bool disable);
  Task Simple(const AnimationClip* clip);
  void SetCover(bool on);
};

}  // namespace peck
