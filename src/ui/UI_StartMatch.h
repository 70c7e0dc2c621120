#pragma once
// The match screen's start button.

#include "platform/Component.h"

namespace peck {

/// Its first peck sends the level's match screen to its start state: the count-in runs and the screen's
/// buttons close. Later pecks do nothing.
class UI_StartMatch : public Component {
 public:
  bool isHit = false;  ///< pecked once already

  /// The button's reaction to a peck (wired to its Hit hook).
  void CallHit();
};

}  // namespace peck
