#pragma once
// The match screen's exit button: back to the level selection.

#include "platform/Component.h"

namespace peck {

/// Its first peck closes the match screen and, once the button has shrunk away, destroys the screen and
/// asks the scene loader for the level selection. A standalone button is not one the screen shrinks, so it
/// shrinks itself. Later pecks do nothing.
class UI_ExitMatch : public Component {
 public:
  bool isStandalone = false;  ///< shrink itself instead of waiting for the screen to do it
  bool isHit = false;         ///< pecked once already

  /// The button's reaction to a peck (wired to its Hit hook).
  void CallHit();
};

}  // namespace peck
