#pragma once
// The headset runtime's display service: head linear acceleration and angular velocity.

#include "platform/Math.h"
#include "platform/devices/DeviceFrame.h"

namespace peck {

/// A display-service object. The runtime has one shared instance, refreshed by the device service each
/// frame; components may make their own, which read the same device data whenever they are refreshed.
/// Values use the headset's axes (x right, y up, z toward the back of the head): a forward thrust of the
/// head reads as a negative z acceleration.
class DisplayService {
 public:
  /// An own instance: zero until its first Refresh().
  DisplayService() = default;

  /// The current world's shared instance (refreshed each frame before components run).
  static const DisplayService& Shared();

  /// Takes the current world's latest head readings.
  void Refresh();
  /// Head linear acceleration at the last refresh, m/s², gravity removed.
  Vector3 Acceleration() const { return acceleration_; }
  /// Head angular velocity at the last refresh, rad/s.
  Vector3 AngularVelocity() const { return angularVelocity_; }

 private:
  friend class Devices;
  void Take(const HeadSample& head) {
    acceleration_ = head.acceleration;
    angularVelocity_ = head.angularVelocity;
  }

  Vector3 acceleration_;
  Vector3 angularVelocity_;
};

}  // namespace peck
