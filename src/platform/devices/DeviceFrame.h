#pragma once
// One frame of raw device readings, and the interface of the drivers that produce them.

#include <bitset>
#include <string_view>

#include "platform/Math.h"

namespace peck {

/// The tracked head as the headset runtime reports it for one frame.
///
/// Axes: `position` and `rotation` are in rig space (local to the head camera's parent: x right, y up,
/// z forward, left-handed). `acceleration` (m/s², gravity removed) and `angularVelocity` (rad/s) are in the
/// headset's own frame with the runtime's sign convention: x right, y up, z toward the back of the head,
/// so a forward thrust of the head reads as a negative z acceleration.
struct HeadSample {
  Vector3 position;
  Quaternion rotation = Quaternion::Identity();
  Vector3 acceleration;
  Vector3 angularVelocity;
};

/// Number of desktop keys the device layer knows by name (see KeyIndex).
inline constexpr int kKeyCount = 64;
using KeySet = std::bitset<kKeyCount>;

/// Index of a desktop key by its name ("a".."z", "0".."9", "space", "escape", "return", "tab",
/// "backspace", "left", "right", "up", "down", "left shift", "right shift", "left ctrl", "right ctrl",
/// "left alt", "right alt", "f1".."f12"), or -1 for a name that is not a key.
int KeyIndex(std::string_view name);
/// Name of the key at an index from KeyIndex, or "" when out of range.
std::string_view KeyName(int index);

/// Everything a driver reports for one frame. Defaults are a headset at rest, worn, with nothing pressed.
struct DeviceFrame {
  HeadSample head;
  /// The headset's proximity sensor: on the player's head.
  bool worn = true;
  /// Primary thumbstick of the active controller, each axis -1..1 (x right, y up).
  Vector2 thumbstick;
  /// The controller's back key is held.
  bool back = false;
  /// Desktop keys held, by KeyIndex.
  KeySet keys;
  /// Mouse movement this frame (x right, y up), in the desktop's mouse-axis units.
  Vector2 mouseDelta;
  /// The primary fire button is held.
  bool fire = false;
};

/// A source of device readings: scripted input, a head-motion trace, the bot player, the viewer's
/// keyboard and mouse. The device service asks it once per frame, before any component reads input.
class DeviceDriver {
 public:
  virtual ~DeviceDriver() = default;
  /// Fills `out` with the readings of frame number `frame` (Time::FrameCount). `out` holds the
  /// previous frame's readings on entry, so a driver may change only what it drives.
  virtual void Sample(long frame, DeviceFrame& out) = 0;
};

}  // namespace peck
