#pragma once
// Turns smoothly after another object's rotation.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

/// Each frame blends its world rotation toward the target's by 1 - e^(-speed × scaled frame time): a
/// frame-rate independent exponential follow. Speed 0 never turns; a large speed snaps at once.
class CopyRotationSmooth : public Component {
 public:
  Ref<SceneObject> target;  ///< the rotation followed; nothing happens while it is missing
  float speed = 360;        ///< per second, rate of the exponential follow

  void OnFrame() override;
};

}  // namespace peck
