/*
 * Each frame turns the body's rotation part of the way toward the head's world rotation and writes
 * back the yaw alone.
 */
#include "player/BodyRotator.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"

namespace peck {

void BodyRotator::OnFrame() {
  const SceneObject* head = cam.Get();
  if (!head) return;
  const Quaternion target = head->transform().Rotation();
  const Quaternion current = transform().Rotation();
  // With 90 degrees left, `speed` 5 and a 0.02 s frame, the step is 90 × 0.02 × 5 = 9 degrees.
  const float step = direct ? Mathf::Infinity : Quaternion::Angle(current, target) * Time::DeltaTime() * speed;
  const Quaternion turned = Quaternion::RotateTowards(current, target, step);
  transform().SetEulerAngles(Vector3{0, turned.EulerAngles().y, 0});
}

PECK_COMPONENT(BodyRotator) {
  type.Field("cam", &BodyRotator::cam).Field("direct", &BodyRotator::direct).Field("speed", &BodyRotator::speed);
}

}  // namespace peck
