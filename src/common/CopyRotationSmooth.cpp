/*
 * Eases the object's world rotation toward a target's, independent of frame rate.
 */
#include "common/CopyRotationSmooth.h"

#include <cmath>

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

namespace peck {

void CopyRotationSmooth::OnFrame() {
  SceneObject* t = target.Get();
  if (!t) return;
  // At speed 360 and a frame of 1/60 s the exponent is -6, so about 99.8% of the remaining turn is
  // made.
  const float fraction = 1.0f - std::exp(-speed * Time::DeltaTime());
  transform().SetRotation(Quaternion::Slerp(transform().Rotation(), t->transform().Rotation(), fraction));
}

PECK_COMPONENT(CopyRotationSmooth) {
  type.Field("target", &CopyRotationSmooth::target).Field("speed", &CopyRotationSmooth::speed);
}

}  // namespace peck
