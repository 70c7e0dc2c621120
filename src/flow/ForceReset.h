#pragma once
// Reloads the current scene when the back key is released.

#include "platform/Component.h"

namespace peck {

/// Each frame: if the back key was released this frame, asks the scene loader for the active scene again.
class ForceReset : public Component {
 public:
  void OnFrame() override;
};

}  // namespace peck
