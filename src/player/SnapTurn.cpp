/*
 * Polls the thumbstick each frame and uses `nextTurn` as the gate between turns: a turn moves it
 * `turnRate` ahead, a centred stick pulls it back to now.
 */
#include "player/SnapTurn.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/devices/InputDevices.h"

namespace peck {

namespace {
constexpr float kTurnAngle = 45;
}

void SnapTurn::OnFrame() {
  InputDevices::RefreshController();
  const float x = InputDevices::Thumbstick().x;
  const float now = static_cast<float>(Time::TimeSinceStart());
  // With the defaults, a stick held at 0.8 that turns at time 10 turns again on the first frame
  // after 10.5. Between 0 and the threshold the stick neither turns nor re-arms.
  if (x > threshold && now > nextTurn) {
    Turn(kTurnAngle, now);
  } else if (x < -threshold && now > nextTurn) {
    Turn(-kTurnAngle, now);
  } else if (x == 0) {
    nextTurn = now;  // releasing the stick re-arms at once
  }
}

void SnapTurn::Turn(float degrees, float now) {
  const SceneObject* pivot = cam.Get();
  // Without a camera the object turns about its own position.
  const Vector3 point = pivot ? pivot->transform().Position() : transform().Position();
  transform().RotateAround(point, Vector3::Up(), degrees);
  nextTurn = now + turnRate;
}

PECK_COMPONENT(SnapTurn) {
  type.Field("threshold", &SnapTurn::threshold)
      .Field("nextTurn", &SnapTurn::nextTurn)
      .Field("turnRate", &SnapTurn::turnRate)
      .Field("cam", &SnapTurn::cam);
}

}  // namespace peck
