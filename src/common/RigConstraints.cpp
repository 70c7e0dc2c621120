/*
 * Runs one shared copy step from one of two frame callbacks; isRig picks which, so each frame
 * copies once.
 */
#include "common/RigConstraints.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

void RigConstraints::OnFrame() {
  if (!isRig) Copy();
}

void RigConstraints::OnAfterFrame() {
  if (isRig) Copy();
}

void RigConstraints::Copy() {
  SceneObject* target = targetParent.Get();
  if (!target) return;
  const Transform& from = target->transform();
  if (copyPosition) transform().SetPosition(from.Position());
  if (copyRotation) transform().SetRotation(from.Rotation());
  // Only the local scale is copied: a target at local scale 1 under a parent scaled by 2 still
  // gives 1 here, whatever its size in the world.
  if (copyScale) transform().SetLocalScale(from.LocalScale());
}

PECK_COMPONENT(RigConstraints) {
  type.Field("isRig", &RigConstraints::isRig)
      .Field("targetParent", &RigConstraints::targetParent)
      .Field("copyPosition", &RigConstraints::copyPosition)
      .Field("copyRotation", &RigConstraints::copyRotation)
      .Field("copyScale", &RigConstraints::copyScale);
}

}  // namespace peck
