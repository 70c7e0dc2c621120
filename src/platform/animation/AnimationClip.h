#pragma once
// Animation clips as the game sees them: a length, whether they loop, and named events along them.
// Poses are not evaluated headless; a viewer will read the clip's name and time from its players.

#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Assets.h"

namespace peck {

class SceneObject;

/// A call made when a playing clip passes `time` (seconds): every component of the animated object that
/// has a public operation named `function` (without argument) is called.
struct AnimationEvent {
  float time = 0;
  std::string function;
  static void Describe(RecordBuilder<AnimationEvent>& b);
};

/// An animation clip asset. Asset files write `{length: 0.8, loop: false, events: [{time: 0.3,
/// function: FootStep}]}`; `name` defaults to the asset's name.
class AnimationClip {
 public:
  static constexpr std::string_view kAssetKind = "AnimationClip";
  static bool LoadAsset(AnimationClip& clip, const DataNode& node, LoadContext& context);

  AnimationClip() = default;
  AnimationClip(std::string name, float length, bool loop = false)
      : name(std::move(name)), length(length), loop(loop) {}

  /// The clip's name: as written, else the name it has in the asset library.
  const std::string& Name() const { return name; }

  std::string name;
  float length = 1;  ///< seconds at speed 1
  bool loop = false;
  std::vector<AnimationEvent> events;  ///< in increasing time

  static void Describe(RecordBuilder<AnimationClip>& b);

 private:
};

/// Fires the events of `clip` that lie in the clip time span (from, to] on `target`'s components;
/// a span that wraps past the end of a looping clip fires the tail and then the head.
void FireAnimationEvents(SceneObject& target, const AnimationClip& clip, float from, float to);

}  // namespace peck
