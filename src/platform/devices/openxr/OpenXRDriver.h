#pragma once
// A real headset through OpenXR: the device driver that reads the head and the controllers from any
// conformant runtime through the system's OpenXR loader.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/devices/DeviceFrame.h"

namespace peck {

/// An application's OpenGL context on X11 (GLX), for a session whose frames are shown in the headset. The
/// handles are the window system's own (Display*, GLXFBConfig, GLXContext), passed through untyped; the
/// context must be current on the thread that samples the driver and draws.
struct OpenXRGlxBinding {
  void* display = nullptr;
  std::uint32_t visualId = 0;
  void* fbConfig = nullptr;
  unsigned long drawable = 0;
  void* context = nullptr;
};

/// One eye's picture of the current frame: the swapchain image to draw into and where to draw it from.
struct OpenXREyeImage {
  unsigned texture = 0;  ///< OpenGL texture name (RGBA), `width` x `height`
  int width = 0, height = 0;
  Vector3 position;      ///< the eye relative to the head, in the head camera's own axes (metres)
  Quaternion rotation = Quaternion::Identity();
  /// Field of view as the tangents of its edges (left and down negative).
  float tanLeft = -1, tanRight = 1, tanUp = 1, tanDown = -1;
};

/// What the driver asks of the runtime.
struct OpenXRSettings {
  std::string applicationName = "Peck";
  /// Further instance extensions to enable; each must be offered, or Open fails naming it.
  std::vector<std::string> extensions;
  /// API layers to enable besides those the environment names (XR_ENABLE_API_LAYERS).
  std::vector<std::string> apiLayers;
  /// The application's OpenGL context: the session shows frames (XR_KHR_opengl_enable). Without one the
  /// session is headless (XR_MND_headless) and nothing is shown.
  const OpenXRGlxBinding* glx = nullptr;
  /// Height of the rig's floor below the runtime's LOCAL origin (the head at start), used when the runtime
  /// has no STAGE space to measure the floor with; metres.
  float eyeHeight = 1.6f;
};

/// Drives the device layer from an OpenXR runtime, one runtime frame per game frame: a session without
/// graphics (XR_MND_headless), or one bound to the application's OpenGL context (XR_KHR_opengl_enable)
/// whose frames the application draws between samples with AcquireEyes and SubmitEyes.
///
/// Each sample polls the runtime's events (beginning the session when it is ready and ending it when it
/// stops), waits for and begins a frame, locates the head at the frame's predicted display time, syncs
/// the controller actions and (without graphics) ends the frame. It reports:
///   head pose       VIEW in STAGE (or in LOCAL raised by `eyeHeight`), turned into rig space
///   acceleration    change of the head's linear velocity since the previous frame over the display
///                   time between them, in the headset's axes (x right, y up, z toward the back of the
///                   head); zero on the first frame and whenever the runtime reports no velocity
///   angular velocity  the runtime's, in the headset's axes
///   worn            the session is visible or focused
///   thumbstick, back, fire   the "thumbstick", "back" and "select" actions (all released unless focused)
/// Until the session runs, and after it stops, the head holds its pose and nothing is pressed.
class OpenXRDriver : public DeviceDriver {
 public:
  /// Session states, as the runtime reports them.
  enum class SessionState { Unknown, Idle, Ready, Synchronized, Visible, Focused, Stopping, LossPending, Exiting };

  /// Connects to the runtime: instance, system, session, spaces and actions. On failure returns nullptr
  /// with a one-line reason in `error` (no runtime installed, no headset, a missing extension, ...).
  static std::unique_ptr<OpenXRDriver> Open(const OpenXRSettings& settings, std::string& error);
  /// Stops the session cleanly if it still runs, then releases everything.
  ~OpenXRDriver() override;

  void Sample(long frame, DeviceFrame& out) override;

  SessionState State() const { return state_; }
  /// The session has begun and not yet ended: frames run.
  bool Running() const { return running_; }
  /// The runtime wants the application to close (the session exits or is lost, the instance is lost).
  bool Finished() const { return finished_; }
  /// Asks the runtime to end the session; the following samples end it as the runtime's states come.
  void RequestExit();
  /// Ends the session now: asks to exit, runs frames and events until the runtime has stopped the
  /// session, ends it and releases everything. Returns true when the session reached EXITING (or was never
  /// begun). Safe to call twice.
  bool Close();

  /// With a graphics binding: whether the current frame is to be drawn; if so, acquires the eyes' images
  /// and fills `eyes`. With `mono` both eyes get the same image, drawn once from the centre of the head
  /// with a field of view that covers both eyes. Draw into them, then call SubmitEyes. A frame that is not
  /// drawn is ended without pictures at the next sample.
  bool AcquireEyes(bool mono, OpenXREyeImage (&eyes)[2]);
  /// Releases the eyes' images and shows them: ends the frame with one projection layer.
  void SubmitEyes();

  /// Predicted display time of the current frame (the runtime's clock, nanoseconds); 0 before the first.
  std::int64_t DisplayTime() const { return displayTime_; }
  /// The runtime's frame period, seconds (0 until the first frame).
  float FramePeriod() const { return framePeriod_; }
  /// The runtime's name as it reports it.
  const std::string& RuntimeName() const { return runtimeName_; }
  /// Path of the controllers' interaction profile in use, "" while none is.
  const std::string& InteractionProfile() const { return profile_; }
  /// The reference space the head is located in: "STAGE" or "LOCAL".
  const char* BaseSpaceName() const;
  /// The runtime's instance handle as a number, for a caller that reaches extension functions itself.
  std::uint64_t InstanceHandle() const;

  struct Impl;

 private:
  OpenXRDriver();
  void PollEvents();
  void RunFrame(DeviceFrame& out);
  void Fail(const std::string& what);
  void EndFrame(bool withEyes);
  bool MakeSwapchains(std::string& error);

  std::unique_ptr<Impl> impl_;
  SessionState state_ = SessionState::Unknown;
  bool running_ = false;
  bool finished_ = false;
  bool closed_ = false;
  bool frameOpen_ = false;   // waited for and begun, not ended yet (graphics sessions only)
  bool shouldRender_ = false;
  bool eyesAcquired_ = false;
  bool mono_ = false;
  std::int64_t displayTime_ = 0;
  float framePeriod_ = 0;
  std::string runtimeName_;
  std::string profile_;
};

}  // namespace peck
