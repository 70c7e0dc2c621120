#pragma once
// The device gyroscope and accelerometer, for game code.

#include "platform/Math.h"

namespace peck {

/// Static access to the current world's gyroscope (see Devices). It starts switched off; while off every
/// reading is zero. Readings use the headset's axes (x right, y up, z toward the back of the head).
class Gyroscope {
 public:
  static void SetEnabled(bool on);
  static bool Enabled();
  /// Acceleration of the device with gravity removed, in units of standard gravity (9.80665 m/s²).
  static Vector3 UserAcceleration();
  /// Rotation rate with the sensor's drift removed, in rad/s.
  static Vector3 RotationRateUnbiased();
};

}  // namespace peck
