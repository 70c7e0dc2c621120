/*
 * Places the object each frame by adding a target's world placement to the local placement it had
 * when activated.
 */
#include "common/CopyPositionLocal.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

void CopyPositionLocal::OnActivate() {
  zeroPosition = transform().LocalPosition();
  zeroRotation = transform().LocalRotation();
}

void CopyPositionLocal::OnFrame() {
  SceneObject* target = targetTransform.Get();
  if (!target) return;
  const Transform& t = target->transform();
  // A resting position of (0, 1, 0) and a target at (5, 0, 2) give the local position (5, 1, 2).
  transform().SetLocalPositionAndRotation(zeroPosition + t.Position(), zeroRotation * t.Rotation());
}

PECK_COMPONENT(CopyPositionLocal) {
  type.Field("zeroPosition", &CopyPositionLocal::zeroPosition)
      .Field("zeroRotation", &CopyPositionLocal::zeroRotation)
      .Field("targetTransform", &CopyPositionLocal::targetTransform);
}

}  // namespace peck
