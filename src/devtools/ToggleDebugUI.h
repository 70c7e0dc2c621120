#pragma once
// Shows and hides the debug display with the back key.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

/// Each release of the back key flips the debug display on or off.
class ToggleDebugUI : public Component {
 public:
  Ref<SceneObject> debugUI;  ///< the debug display
  bool toggle = false;       ///< whether the display is on, taken from it on the first frame

  void OnFirstFrame() override;
  void OnFrame() override;
};

}  // namespace peck
