#pragma once
// The body following the camera.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class Camera6DOF;
class PlayerMovement;

/// Each frame, unless the rig reports the player as moving, re-arms the locomotion and places this object
/// at the camera's world position.
class FollowHeadPosition : public Component {
 public:
  Ref<SceneObject> cameraTransform;  ///< the camera
  Ref<Camera6DOF> cameraMovement;    ///< the rig, taken from Camera6DOF::Instance() on first frame
  Ref<PlayerMovement> move;          ///< the locomotion

  /// Re-arms the locomotion (StartMoving), then places this object at the camera's world position.
  void TeleportBodyToCamera();

  void OnFirstFrame() override;
  void OnFrame() override;
};

}  // namespace peck
