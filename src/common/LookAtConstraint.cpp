/*
 * Re-aims the object every frame in two steps: an absolute look, then a relative turn.
 */
#include "common/LookAtConstraint.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

void LookAtConstraint::OnFrame() {
  SceneObject* t = target.Get();
  if (!t) return;
  transform().LookAt(t->transform().Position(), forward);
  // The look sets the rotation afresh, so this turn does not build up over frames.
  transform().Rotate(correct, Space::Self);
}

PECK_COMPONENT(LookAtConstraint) {
  type.Field("target", &LookAtConstraint::target)
      .Field("forward", &LookAtConstraint::forward)
      .Field("correct", &LookAtConstraint::correct);
}

}  // namespace peck
