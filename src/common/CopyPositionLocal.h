#pragma once
// Follows another object's world placement on top of its own resting placement.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace peck {

/// On activation remembers its local placement; each frame its local position is that resting position
/// plus the target's world position, and its local rotation the resting rotation times the target's.
class CopyPositionLocal : public Component {
 public:
  Vector3 zeroPosition{};              ///< resting local position, taken on activation
  Quaternion zeroRotation{};           ///< resting local rotation, taken on activation
  Ref<SceneObject> targetTransform;    ///< the object followed; nothing happens while it is missing

  void OnActivate() override;
  void OnFrame() override;
};

}  // namespace peck
