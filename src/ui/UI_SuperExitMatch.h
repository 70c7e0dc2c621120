#pragma once
// The button that leaves a level after its match, to the scene the match manager chose.

#include "flow/GameScenes.h"
#include "platform/Component.h"

namespace peck {

/// Its first peck closes the match screen and, once the button has shrunk away, destroys the screen and
/// asks the scene loader for `scene`: the level selection, or the final scene after the last level's won
/// match. Later pecks do nothing.
class UI_SuperExitMatch : public Component {
 public:
  bool isHit = false;                              ///< pecked once already
  GameScenes scene = GameScenes::LevelSelection;   ///< where to go; the match manager sets it on the last level

  /// The button's reaction to a peck (wired to its Hit hook).
  void CallHit();
};

}  // namespace peck
