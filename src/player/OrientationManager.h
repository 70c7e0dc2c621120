#pragma once
// The head pitch locks: whether the head is tilted too far for a walking step, and the hammer's floor look.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class PlayerManager;

/// Each frame folds the head camera's local pitch to |pitch − 180| (180 level, smaller the further the
/// head tilts) and sets the step lock for looking up or down. Looking down it also decides whether the
/// hammer is ready: far enough down and on the ground, which in the Hammer state shakes the power-up logo
/// and arms the blow.
class OrientationManager : public Component {
 public:
  Ref<SceneObject> cam;              ///< head camera
  Ref<SceneObject> body;             ///< player body
  Ref<PlayerManager> playerManager;  ///< hub
  float pitch = 0;                   ///< degrees, folded head pitch: 180 level, smaller the further it tilts
  float pitchSign = 0;               ///< +1 looking up (or exactly at 180), −1 looking down
  float pitchDown = 0;               ///< degrees, lock threshold when looking down
  float pitchUp = 0;                 ///< degrees, lock threshold when looking up
  bool pitchLock = false;            ///< the head is tilted too far for a walking step
  bool hammerFloor = false;          ///< looking down with pitch below PlayerMode::hammerAngle
  bool lookingFloorGrounded = false; ///< hammerFloor and the player is not in the air

  void OnFrame() override;
};

}  // namespace peck
