#pragma once
// Copies another object's placement, each frame or after each frame.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

/// Copies, as flagged, the target's world position, world rotation and local scale onto itself: each frame,
/// or after each frame for rig pieces (`isRig`) so that they follow what the frame moved.
class RigConstraints : public Component {
 public:
  bool isRig = false;             ///< copy after each frame instead of each frame
  Ref<SceneObject> targetParent;  ///< the object copied; nothing happens while it is missing
  bool copyPosition = false;      ///< world position
  bool copyRotation = false;      ///< world rotation
  bool copyScale = false;         ///< local scale

  void OnFrame() override;
  void OnAfterFrame() override;

 private:
  void Copy();
};

}  // namespace peck
