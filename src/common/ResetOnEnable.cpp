/*
 * Applies up to six independent placement resets on activation, each behind its own flag.
 */
#include "common/ResetOnEnable.h"

#include "platform/Registry.h"
#include "platform/Transform.h"

namespace peck {

void ResetOnEnable::OnActivate() {
  Transform& t = transform();
  if (position) t.SetPosition(Vector3::Zero());
  // Runs after the world reset, so with both flags set a parented object ends at its parent's
  // origin.
  if (localPosition) t.SetLocalPosition(Vector3::Zero());
  if (rotation) t.SetRotation(Quaternion::Identity());
  if (localRotation) t.SetLocalRotation(Quaternion::Identity());
  if (scale) t.SetLocalScale(Vector3::One());
  // Detaching comes last, so the local resets are still measured against the old parent.
  if (parent) t.SetParent(nullptr);
}

PECK_COMPONENT(ResetOnEnable) {
  type.Field("position", &ResetOnEnable::position)
      .Field("localPosition", &ResetOnEnable::localPosition)
      .Field("rotation", &ResetOnEnable::rotation)
      .Field("localRotation", &ResetOnEnable::localRotation)
      .Field("scale", &ResetOnEnable::scale)
      .Field("parent", &ResetOnEnable::parent);
}

}  // namespace peck
