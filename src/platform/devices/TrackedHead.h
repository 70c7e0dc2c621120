#pragma once
// The head camera's link to the headset tracker.

#include "platform/Component.h"

namespace peck {

/// Put on the head camera's object: each frame, in the input phase, the tracked head pose (rig space)
/// becomes the object's local position and rotation, so the camera's parent is the rig. While the
/// positional-tracking switch is off only the rotation follows and the position stays where it is.
class TrackedHead : public Component {
 public:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  bool registered_ = false;
};

}  // namespace peck
