#pragma once
// The splash scene's start: a short pause, the resource preload, another pause, then the set-up scene.

#include "platform/Component.h"
#include "platform/Routine.h"

namespace peck {

/// In the splash scene. On creation it makes its waits and starts `LoadNext`: wait `microdelay`, load
/// every asset of the content folder, wait `startDelay`, then replace the splash by the set-up scene.
class SplashLoad : public Component {
 public:
  float startDelay = 0.25f;  ///< seconds (scaled) between the preload and the set-up scene's load
  float microdelay = 0.1f;   ///< seconds (scaled) before the preload
  WaitSeconds sd;            ///< the wait of `startDelay`
  WaitSeconds md;            ///< the wait of `microdelay`

  void OnCreate() override;

 private:
  Task LoadNext();
};

}  // namespace peck
