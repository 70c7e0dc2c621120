#pragma once
// Head-motion trace files: recorded or generated head motion played back as device input.
//
// A trace is CSV text. A header line names the columns, then one row per frame, in order:
//   dt            the frame's unscaled seconds (not negative)
//   px, py, pz    head position, metres, rig space
//   yaw, pitch, roll   head rotation, degrees: rotation = Quaternion::Euler(pitch, yaw, roll)
//   ax, ay, az    head linear acceleration, m/s², as the display service reports it
//                 (headset axes: x right, y up, z toward the back of the head; a forward thrust is az < 0)
//   wx, wy, wz    head angular velocity, rad/s, same axes
//   stick_x       optional: thumbstick x, -1..1 (default 0)
//   back          optional: 1 while the back key is held, else 0 (default 0)
//   worn          optional: 1 while the headset is worn, else 0 (default 1)
// Columns may come in any order. Blank lines and lines starting with '#' are skipped.
//
// Playback consumes one row per frame: the first frame after installation reads the first row, the next
// frame the next row, with no resampling, so a trace and a scripted driver given the same values produce
// the same head frame by frame. `dt` is not used to advance anything (the runner's frame time stays its
// fixed 1/fps); InstallHeadTrace checks that every row's dt matches that frame time, so a trace recorded at
// another rate is refused instead of playing too fast or too slow.
//
// What each source of the headset layer reads from a row:
//   head camera (TrackedHead)     local position (px, py, pz), local rotation Euler(pitch, yaw, roll)
//   display service               Acceleration() = (ax, ay, az), AngularVelocity() = (wx, wy, wz)
//   centre-eye and head nodes     acceleration = (ax, ay, az), angular velocity = (wx, wy, wz),
//                                 angular acceleration = (w - w of the previous frame) / frame time
//                                 (the head is at rest before the first row)
//   gyroscope (when enabled)      UserAcceleration() = (ax, ay, az) / 9.80665, RotationRateUnbiased() = w
//   controller, headset           Thumbstick() = (stick_x, 0), BackKey() = back, Headset::IsWorn() = worn
// All sources share the headset axes, so a forward thrust (az < 0) gives a positive forward value both
// where the headset sources negate z and where the gyroscope source negates z inside its filter.
//
// After the last row the head holds still: the pose stays, acceleration and angular velocity are zero
// (so the first still frame's angular acceleration is the step from the last row's rate to zero), the
// stick is centred, the back key released, and the worn flag keeps its last value.

#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/DeviceFrame.h"

namespace peck {

class World;

/// One frame of a trace, with the line it came from.
struct HeadTraceRow {
  float dt = 0;
  Vector3 position;
  float yaw = 0, pitch = 0, roll = 0;
  Vector3 acceleration;
  Vector3 angularVelocity;
  float stickX = 0;
  bool back = false;
  bool worn = true;
  int line = 0;
};

/// A parsed trace. `name` is the file it came from, used in messages.
struct HeadTrace {
  std::string name;
  std::vector<HeadTraceRow> rows;
};

/// Parses trace text. On bad input returns false and sets `error` to "<name> line <n>: <what>", leaving
/// `out` untouched.
bool ParseHeadTrace(std::string_view text, std::string_view name, HeadTrace& out, std::string& error);
/// Reads and parses a trace file; messages name the path.
bool LoadHeadTrace(const std::string& path, HeadTrace& out, std::string& error);
/// Writes a trace as CSV with every column, numbers in their shortest exact form (so parsing the text
/// gives back the same floats).
std::string FormatHeadTrace(const HeadTrace& trace);

/// Plays a trace one row per frame, from its first row at the first sample after it is installed.
class HeadTraceDriver : public DeviceDriver {
 public:
  explicit HeadTraceDriver(HeadTrace trace) : trace_(std::move(trace)) {}

  void Sample(long frame, DeviceFrame& out) override;
  /// Rows played so far.
  std::size_t RowsPlayed() const { return next_; }
  /// Every row has been played: the head now holds still.
  bool Finished() const { return next_ >= trace_.rows.size(); }
  const HeadTrace& Trace() const { return trace_; }

 private:
  HeadTrace trace_;
  std::size_t next_ = 0;
};

/// Checks that every row's dt matches `frameTime` (the runner's fixed 1/fps, within 0.1 %) and returns
/// false with "<name> line <n>: ..." for the first one that does not.
bool CheckHeadTraceFrameTime(const HeadTrace& trace, float frameTime, std::string& error);

/// The runner's `--head-trace FILE`: loads the trace, checks it against the runner's frame time and
/// makes it the world's device driver. On any problem returns false with a one-line message and leaves
/// the world's driver as it was.
bool InstallHeadTrace(World& world, const std::string& path, float frameTime, std::string& error);

}  // namespace peck
