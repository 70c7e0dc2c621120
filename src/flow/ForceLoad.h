#pragma once
// The game's first step: the logger goes quiet before the first scene loads.

#include "platform/Component.h"

namespace peck {

/// Switches the platform's logger off. The runner calls `BeforeFirstScene` once before it loads the
/// first scene; the component does the same on creation for a scene that carries it.
class ForceLoad : public Component {
 public:
  /// Switches the logger off (messages still reach a capture, such as the runner's --log).
  static void BeforeFirstScene();

  void OnCreate() override;
};

}  // namespace peck
