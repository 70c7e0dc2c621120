#pragma once
// A peckable button that wipes the saved progress, with a second operation that unlocks the first levels.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class AudioSource;
class Collider;

/// Wipe button of the level select. A press moves the button down, switches its collider off (one press
/// per scene load) and plays its sound.
class ResetPlayerPrefs : public Component {
 public:
  /// Editor view only.
  bool doDebug = false;
  /// The button's local height after a press, in metres.
  float verticalShift = 0;
  /// The button's collider, switched off by a press.
  Ref<Collider> col;
  /// Played on a press.
  Ref<AudioSource> sound;

  /// Deletes every key of the preference store and shows the press. Wired to the button's Hit hook.
  void CallHit();
  /// Stores a best score of 1000 for "Level01" to "Level04" and shows the press.
  void Cheat();

 private:
  void ShowPress();
};

}  // namespace peck
