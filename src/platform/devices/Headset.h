#pragma once
// The headset runtime's switches and its worn sensor, for game code.

namespace peck {

/// Static access to the current world's headset (see Devices).
class Headset {
 public:
  /// The headset is on the player's head (proximity sensor).
  static bool IsWorn();
  /// Monoscopic rendering: one image for both eyes. Off (stereo) at start.
  static void SetMonoscopic(bool on);
  static bool Monoscopic();
  /// Positional head tracking: while off, the head camera keeps its position and only turns. On at start.
  static void SetPositionalTracking(bool on);
  static bool PositionalTracking();
};

}  // namespace peck
