#pragma once
// The desktop head: mouse and keyboard turned into the head motion, thumbstick and back key a headset and
// controller would report. Holds no window-library types: the viewer's event loop fills DesktopInput.

#include <string>

#include "platform/devices/DeviceFrame.h"
#include "platform/devices/HeadTrace.h"

namespace peck {

/// What the desktop reported since the previous frame.
struct DesktopInput {
  Vector2 mouse;            ///< mouse movement in pixels, x right, y down (as windows report it)
  bool peck = false;        ///< the peck button (left mouse button or space) is held
  bool stickLeft = false;   ///< left arrow or Q
  bool stickRight = false;  ///< right arrow or E
  bool back = false;        ///< Escape held
  KeySet keys;              ///< every desktop key held, for the developer tools
  // The viewer's own keys, pressed this frame; the viewer acts on them, the game never sees them.
  bool debugPressed = false;   ///< F1: the debug display
  bool reloadPressed = false;  ///< F5: reload the scene file
};

/// Turns desktop input into device frames. The mouse turns the head (yaw and pitch, pitch limited to
/// ±80°). A press of the peck button makes a forward head thrust: released within `hardAfter` seconds it
/// is a plain peck, held that long it becomes a hard peck at once; each thrust is one sine period of
/// forward acceleration along the look direction, after which the head drifts back to its rest point too
/// gently to count. While a thrust runs the head does not turn (the peck detector refuses turning
/// thrusts); mouse motion meanwhile is dropped. Every frame can be appended to a head-motion trace, so
/// the game replays headless exactly as it was played.
class DesktopDriver : public DeviceDriver {
 public:
  explicit DesktopDriver(float frameTime) : frameTime_(frameTime) {}

  /// The input of the coming frame.
  DesktopInput input;

  float degreesPerPixel = 0.15f;
  Vector3 restPosition{0, 1.6f, 0};  ///< head position in the rig at rest
  float peckPeak = 12;       ///< m/s², peak forward acceleration of a peck
  float hardPeak = 30;       ///< m/s², of a hard peck
  float peckTime = 0.11f;    ///< seconds of a peck's thrust
  float hardTime = 0.07f;    ///< seconds of a hard peck's thrust
  float returnTime = 0.5f;   ///< seconds the head drifts back afterwards
  float hardAfter = 0.25f;   ///< seconds of holding that make a hard peck

  /// Appends every sampled frame to `trace` as a row (nullptr: no recording).
  void Record(HeadTrace* trace) { record_ = trace; }

  void Sample(long frame, DeviceFrame& out) override;

  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  int thrusts() const { return thrusts_; }
  int hardThrusts() const { return hardThrusts_; }

 private:
  enum class Phase { Rest, Thrust, Return };
  void StartThrust(bool hard);
  int FramesOf(float seconds) const;

  float frameTime_;
  float yaw_ = 0, pitch_ = 0;
  Phase phase_ = Phase::Rest;
  int phaseFrame_ = 0, phaseLength_ = 0;
  float peak_ = 0, speed_ = 0, offset_ = 0;
  bool wasPressed_ = false;
  bool pressUsed_ = false;   // the current press already made its (hard) thrust
  float heldFor_ = 0;
  int thrusts_ = 0, hardThrusts_ = 0;
  HeadTrace* record_ = nullptr;
};

}  // namespace peck
