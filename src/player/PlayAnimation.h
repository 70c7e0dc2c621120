#pragma once
// A clip animation played once (or every time) it is asked.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class ClipPlayer;

/// Plays `anim` when asked; with `once` only the first time, after which it stays locked for its life.
class PlayAnimation : public Component {
 public:
  Ref<ClipPlayer> anim;  ///< the clip-animation player
  bool once = true;      ///< lock after the first play
  bool locked = false;   ///< further plays are ignored

  /// Unless locked, plays the clip, then locks when `once` is set.
  void Play();
};

}  // namespace peck
