#pragma once
// The clip-animation player: plays one named clip at a time and says whether it still plays.

#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/animation/AnimationClip.h"

namespace peck {

/// Plays clips by name. A clip plays for its length divided by the player's and the clip's speed, in
/// scaled seconds, then stops (looping clips play until stopped). Advanced by the animation service after
/// the components' per-frame calls. Switching the object off stops it; switching it on plays the default
/// clip when `playAutomatically` is set.
class ClipPlayer : public Component {
 public:
  const AnimationClip* clip = nullptr;          ///< the default clip
  std::vector<const AnimationClip*> clips;      ///< clips playable by name (the default clip counts too)
  bool playAutomatically = true;
  float speed = 1;                              ///< rate of every clip of this player

  /// Plays the default clip from its start; false without one.
  bool Play();
  /// Plays a clip of the player by name from its start; false when the player has no such clip.
  bool Play(std::string_view clipName);
  /// Plays `c` from its start (added to the player's clips if needed).
  bool Play(const AnimationClip* c);
  void Stop();
  /// Whether a clip is playing.
  bool IsPlaying() const { return playing_; }
  /// Whether the named clip is the one playing.
  bool IsPlaying(std::string_view clipName) const;
  /// The clip last played or sampled (nullptr before any).
  const AnimationClip* CurrentClip() const { return current_; }
  /// Seconds into the current clip.
  float time() const { return time_; }
  void SetTime(float seconds) { time_ = seconds; }
  /// Back to the start of the current clip, playing or not.
  void Rewind() { time_ = 0; }
  /// Holds `c` at `seconds` without playing it (the pose of that frame, e.g. a fade's first frame).
  void Sample(const AnimationClip* c, float seconds = 0);

  /// Per-clip rate, multiplied with `speed` (1 unless set).
  void SetClipSpeed(const AnimationClip* c, float clipSpeed);
  float ClipSpeed(const AnimationClip* c) const;

  /// One step of `deltaTime` scaled seconds (the animation service calls it).
  void Advance(float deltaTime);

  void OnAttach() override;
  void OnCreate() override;
  void OnDetach() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  bool counted_ = false;  // counted in its service's list, which keeps room for it
  struct ClipSpeedEntry {
    const AnimationClip* clip;
    float speed;
  };
  const AnimationClip* Find(std::string_view clipName) const;

  const AnimationClip* current_ = nullptr;
  float time_ = 0;
  float currentSpeed_ = 1;
  bool playing_ = false;
  std::vector<ClipSpeedEntry> clipSpeeds_;
};

}  // namespace peck
