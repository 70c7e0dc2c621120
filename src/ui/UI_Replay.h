#pragma once
// The match screen's replay button: the same level again.

#include "platform/Component.h"

namespace peck {

/// Its first peck closes the match screen and, once the button has shrunk away, destroys the screen and
/// asks the scene loader to load the active scene again. Later pecks do nothing.
class UI_Replay : public Component {
 public:
  bool isHit = false;  ///< pecked once already

  /// The button's reaction to a peck (wired to its Hit hook).
  void CallHit();
};

}  // namespace peck
