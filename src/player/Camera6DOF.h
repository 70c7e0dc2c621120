#pragma once
// The camera rig: the root that the headset moves the head camera in, kept together with the player's body.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

/// One instance for the run. The rig is its own root so that it can persist across scene loads on its
/// own; locomotion makes it a child of the player's body while the body steps, flies or hovers, so that it
/// rides along, and detaches it again when that motion ends.
class Camera6DOF : public Component {
 public:
  /// The live rig, or nullptr.
  static Camera6DOF* Instance();

  Ref<SceneObject> playerTransform;  ///< the player's root object
  bool playerIsMoving = false;       ///< read by FollowHeadPosition (scene data only)
  bool headInPosition = false;       ///< the last teleport found the rig already at the player's position

  /// Moves the rig onto the player's position (headInPosition false), or notes that it is there already.
  void TeleportCameraToPlayer();
  /// Makes the rig a child of the player's root, keeping its world pose.
  void Parent();
  /// Detaches the rig from any parent, then puts it at the player's height, keeping its x and z.
  void UnParent();

  void OnCreate() override;
  void OnFirstFrame() override;
};

}  // namespace peck
