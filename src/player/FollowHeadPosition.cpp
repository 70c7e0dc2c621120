/*
 * Moves this object to the camera each frame, except while a rig exists and reports the player as
 * moving; without a rig it follows all the same.
 */
#include "player/FollowHeadPosition.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "player/Camera6DOF.h"
#include "player/PlayerMovement.h"

namespace peck {

// The rig registers itself in its own OnCreate, so the lookup waits for the first frame; it
// replaces a reference set in scene data.
void FollowHeadPosition::OnFirstFrame() { cameraMovement = Camera6DOF::Instance(); }

void FollowHeadPosition::OnFrame() {
  const Camera6DOF* rig = cameraMovement.Get();
  if (!(rig && rig->playerIsMoving)) TeleportBodyToCamera();
}

void FollowHeadPosition::TeleportBodyToCamera() {
  if (PlayerMovement* movement = move.Get()) movement->StartMoving();
  if (const SceneObject* camera = cameraTransform.Get()) transform().SetPosition(camera->transform().Position());
}

PECK_COMPONENT(FollowHeadPosition) {
  type.Field("cameraTransform", &FollowHeadPosition::cameraTransform)
      .Field("cameraMovement", &FollowHeadPosition::cameraMovement)
      .Field("move", &FollowHeadPosition::move)
      .Operation("TeleportBodyToCamera", &FollowHeadPosition::TeleportBodyToCamera);
}

}  // namespace peck
