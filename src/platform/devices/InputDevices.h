#pragma once
// Controller and desktop input, for game code.

#include <string_view>

#include "platform/Math.h"

namespace peck {

/// Static access to the current world's latched input (see Devices). "Down" and "up" are true for the
/// one frame in which the key was pressed or released; "held" while it is down.
class InputDevices {
 public:
  /// Refreshes the controller state from the latest device sample (harmless to repeat within a frame).
  static void RefreshController();
  /// Primary thumbstick of the active controller, each axis -1..1.
  static Vector2 Thumbstick();

  static bool BackKeyDown();
  static bool BackKeyUp();
  static bool BackKey();

  /// Desktop keys by name (see KeyIndex); an unknown name logs an error and reads as not pressed.
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static bool GetKey(std::string_view name);

  /// Named axes: "Mouse X", "Mouse Y" (this frame's mouse movement), "Horizontal" (right or d minus
  /// left or a) and "Vertical" (up or w minus down or s), each key axis -1, 0 or 1 without smoothing.
  /// An unknown name logs an error and reads 0.
  static float GetAxis(std::string_view name);
  /// This frame's mouse movement (x right, y up).
  static Vector2 MouseDelta();

  /// The primary fire button.
  static bool FireDown();
  static bool FireUp();
  static bool Fire();
};

}  // namespace peck
