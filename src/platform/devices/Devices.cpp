/*
 * Runs the input phase of a world: one driver sample becomes the frame's readings, from which the
 * angular acceleration, the shared display, the latched controller state and the tracked heads'
 * poses are updated in turn. The sample counter ties these together, since the latch uses it to
 * tell a new sample from one it has already handled.
 */
#include "platform/devices/Devices.h"

#include <algorithm>

#include "platform/devices/ScreenCapture.h"
#include "platform/devices/TrackedHead.h"
#include "platform/Transform.h"

namespace peck {

Devices::Devices(World& world) : world_(world) {}
Devices::~Devices() = default;

Devices& Devices::Current() { return World::Current().Service<Devices>(); }

void Devices::SetDriver(std::unique_ptr<DeviceDriver> driver) { driver_ = std::move(driver); }

void Devices::SetCaptureBackend(std::unique_ptr<ScreenCaptureBackend> backend) {
  captureBackend_ = std::move(backend);
}

void Devices::OnInput(float unscaledDeltaTime) {
  if (driver_) {
    driver_->Sample(world_.time().frameCount, frame_);
  } else {
    // No driver: the head stays where it is and stops moving; controls are released.
    const HeadSample head{frame_.head.position, frame_.head.rotation, {}, {}};
    // The head pose was copied out first because this reset would otherwise move it back to the
    // default.
    frame_ = DeviceFrame{};
    frame_.head = head;
  }
  ++samples_;

  // The runtime derives angular acceleration from successive angular velocities; before the first
  // sample the head was at rest.
  const Vector3 w = frame_.head.angularVelocity;
  // A frame with no elapsed time gives zero instead of a division by zero.
  angularAcceleration_ = unscaledDeltaTime > 0 ? (w - previousAngularVelocity_) / unscaledDeltaTime : Vector3{};
  previousAngularVelocity_ = w;

  sharedDisplay_.Take(frame_.head);
  RefreshController();
  ApplyHeadPose();
}

void Devices::RefreshController() {
  // A second latch of the same sample would compare it with itself and wipe out the edges.
  if (latchedSample_ == samples_) return;
  latchedSample_ = samples_;
  const InputState was = input_;
  input_.thumbstick = frame_.thumbstick;
  input_.back = frame_.back;
  input_.backDown = frame_.back && !was.back;
  input_.backUp = !frame_.back && was.back;
  input_.keys = frame_.keys;
  // Bits set now and clear before: held {a, d} after {a} gives {d}.
  input_.keysDown = frame_.keys & ~was.keys;
  input_.keysUp = ~frame_.keys & was.keys;
  input_.mouseDelta = frame_.mouseDelta;
  input_.fire = frame_.fire;
  input_.fireDown = frame_.fire && !was.fire;
  input_.fireUp = !frame_.fire && was.fire;
}

void Devices::ApplyHeadPose() {
  for (TrackedHead* head : heads_) {
    Transform& t = head->transform();
    // With positional tracking off, the transform keeps the local position it already has.
    if (positionalTracking)
      t.SetLocalPositionAndRotation(frame_.head.position, frame_.head.rotation);
    else
      t.SetLocalRotation(frame_.head.rotation);
  }
}

void Devices::AddTrackedHead(TrackedHead* head) {
  if (std::find(heads_.begin(), heads_.end(), head) == heads_.end()) heads_.push_back(head);
}

void Devices::RemoveTrackedHead(TrackedHead* head) {
  heads_.erase(std::remove(heads_.begin(), heads_.end(), head), heads_.end());
}

}  // namespace peck
