#pragma once
// The body's yaw following the head.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

/// Turns its own scene object (the body) toward the head camera's rotation and keeps only the yaw: the
/// body stays upright. With `direct` it takes the head's yaw at once; otherwise it closes the fraction
/// `speed` × frame time of the remaining angle each frame.
class BodyRotator : public Component {
 public:
  Ref<SceneObject> cam;  ///< the head camera
  bool direct = false;   ///< follow at once
  float speed = 0;       ///< per second: fraction of the remaining angle closed each second

  void OnFrame() override;
};

}  // namespace peck
