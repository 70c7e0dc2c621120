#pragma once
// A driver whose readings the caller sets, frame by frame (tests, scripted input).

#include <string_view>

#include "platform/devices/DeviceFrame.h"

namespace peck {

/// Reports `next` every frame. Values stay as set until changed, so a key pressed once stays held and
/// the head keeps its last sample; scripts change what moves before each frame.
class ScriptedDriver : public DeviceDriver {
 public:
  /// What the next frames read.
  DeviceFrame next;

  /// Sets the head sample from a pose given as yaw, pitch and roll in degrees
  /// (rotation = Quaternion::Euler(pitch, yaw, roll)), like a head-motion trace row.
  void SetHead(Vector3 position, float yaw, float pitch, float roll, Vector3 acceleration,
               Vector3 angularVelocity) {
    next.head.position = position;
    next.head.rotation = Quaternion::Euler(pitch, yaw, roll);
    next.head.acceleration = acceleration;
    next.head.angularVelocity = angularVelocity;
  }
  /// Holds or releases a desktop key by name; false for an unknown name.
  bool SetKey(std::string_view name, bool held) {
    const int index = KeyIndex(name);
    if (index < 0) return false;
    next.keys.set(static_cast<std::size_t>(index), held);
    return true;
  }

  void Sample(long /*frame*/, DeviceFrame& out) override { out = next; }
};

}  // namespace peck
