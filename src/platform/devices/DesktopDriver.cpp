#include "platform/devices/DesktopDriver.h"

#include <algorithm>
#include <cmath>

namespace peck {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kMaxPitch = 80;
}  // namespace

int DesktopDriver::FramesOf(float seconds) const {
  return std::max(2, static_cast<int>(std::lround(seconds / frameTime_)));
}

void DesktopDriver::StartThrust(bool hard) {
  phase_ = Phase::Thrust;
  phaseFrame_ = 0;
  phaseLength_ = FramesOf(hard ? hardTime : peckTime);
  peak_ = hard ? hardPeak : peckPeak;
  speed_ = 0;
  ++thrusts_;
  if (hard) ++hardThrusts_;
}

void DesktopDriver::Sample(long /*frame*/, DeviceFrame& out) {
  const float dt = frameTime_;

  // The peck button: a short press thrusts on release, a long one thrusts hard as soon as it is long.
  if (input.peck) {
    if (!wasPressed_) {
      heldFor_ = 0;
      pressUsed_ = false;
    }
    heldFor_ += dt;
    if (!pressUsed_ && heldFor_ >= hardAfter && phase_ != Phase::Thrust) {
      StartThrust(true);
      pressUsed_ = true;
    }
  } else if (wasPressed_ && !pressUsed_ && phase_ != Phase::Thrust) {
    StartThrust(false);
  }
  wasPressed_ = input.peck;

  float yawRate = 0, pitchRate = 0;
  if (phase_ != Phase::Thrust) {
    const float wantYaw = yaw_ + input.mouse.x * degreesPerPixel;
    const float wantPitch = std::clamp(pitch_ + input.mouse.y * degreesPerPixel, -kMaxPitch, kMaxPitch);
    yawRate = (wantYaw - yaw_) / dt;
    pitchRate = (wantPitch - pitch_) / dt;
    yaw_ = std::remainder(wantYaw, 360.0f);
    pitch_ = wantPitch;
  }
  input.mouse = {};

  float accel = 0;
  if (phase_ != Phase::Rest)
    accel = peak_ * std::sin(2 * kPi * (static_cast<float>(phaseFrame_) + 0.5f) / static_cast<float>(phaseLength_));
  speed_ += accel * dt;
  offset_ += speed_ * dt;
  if (phase_ != Phase::Rest && ++phaseFrame_ >= phaseLength_) {
    if (phase_ == Phase::Thrust) {
      // The head stands ahead of its rest point; one slow sine period of acceleration brings it back.
      phase_ = Phase::Return;
      phaseFrame_ = 0;
      phaseLength_ = FramesOf(returnTime);
      const float t = static_cast<float>(phaseLength_) * dt;
      speed_ = 0;
      peak_ = -offset_ * 2 * kPi / (t * t);
    } else {
      phase_ = Phase::Rest;
      speed_ = offset_ = 0;
    }
  }

  const Quaternion rotation = Quaternion::Euler(pitch_, yaw_, 0);
  const Vector3 forward = rotation * Vector3::Forward();
  out.head.rotation = rotation;
  out.head.position = restPosition + forward * offset_;
  // Along the look direction; the headset reports it in its own axes, z toward the back of the head.
  out.head.acceleration = {0, 0, accel != 0 ? -accel : 0.0f};
  out.head.angularVelocity = {pitchRate * kPi / 180, yawRate * kPi / 180, 0};
  out.worn = true;
  out.thumbstick = {(input.stickRight ? 1.0f : 0.0f) - (input.stickLeft ? 1.0f : 0.0f), 0};
  out.back = input.back;
  out.keys = input.keys;
  out.mouseDelta = {};
  out.fire = false;

  if (record_) {
    HeadTraceRow row;
    row.dt = dt;
    row.position = out.head.position;
    row.yaw = yaw_;
    row.pitch = pitch_;
    row.roll = 0;
    row.acceleration = out.head.acceleration;
    row.angularVelocity = out.head.angularVelocity;
    row.stickX = out.thumbstick.x;
    row.back = out.back;
    row.worn = out.worn;
    record_->rows.push_back(row);
  }
}

}  // namespace peck
