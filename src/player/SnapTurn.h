#pragma once
// Turning the view in fixed steps with the controller's thumbstick.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

/// Turns its own scene object (the camera rig) by 45 degrees about the world's up axis through the head
/// camera each time the thumbstick is pushed past `threshold`, and again every `turnRate` seconds while
/// it is held. Letting the stick go to exactly 0 re-arms the turn at once.
class SnapTurn : public Component {
 public:
  float threshold = 0.6f;    ///< thumbstick deflection that counts (0..1)
  float nextTurn = 0;        ///< game time (scaled seconds since start) before which no turn happens
  float turnRate = 0.5f;     ///< seconds between turns while the stick is held
  Ref<SceneObject> cam;      ///< the head camera, the pivot of the turn

  void OnFrame() override;

 private:
  void Turn(float degrees, float now);
};

}  // namespace peck
