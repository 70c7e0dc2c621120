#pragma once
// The device layer of a world: the headset runtime, the gyroscope, the controller and the desktop
// inputs, fed by one interchangeable driver and refreshed once per frame before any component runs.

#include <memory>
#include <vector>

#include "platform/World.h"
#include "platform/devices/DeviceFrame.h"
#include "platform/devices/DisplayService.h"

namespace peck {

class TrackedHead;
class ScreenCaptureBackend;

/// Standard gravity in m/s²; the gyroscope reports acceleration in units of it.
inline constexpr float kStandardGravity = 9.80665f;

/// Controller and desktop input as latched for the current frame, with the edges since the last latch.
struct InputState {
  Vector2 thumbstick;
  bool back = false;
  bool backDown = false;
  bool backUp = false;
  KeySet keys;
  KeySet keysDown;
  KeySet keysUp;
  Vector2 mouseDelta;
  bool fire = false;
  bool fireDown = false;
  bool fireUp = false;
};

/// World service holding the device state. Each frame, in the input phase, it asks its driver for one
/// DeviceFrame, derives the head's angular acceleration, refreshes the shared display service, latches
/// the controller and desktop input, and writes the head pose to every TrackedHead.
/// Game code reads it through Headset, Gyroscope, InputDevices, InputTracking and DisplayService.
class Devices : public WorldService {
 public:
  explicit Devices(World& world);
  ~Devices() override;

  /// The device service of the current world, made on first use.
  static Devices& Current();

  /// Replaces the driver; nullptr leaves the devices at rest (the head holds its pose, nothing pressed).
  void SetDriver(std::unique_ptr<DeviceDriver> driver);
  /// Makes a driver of type D in place and returns it (tests keep the reference to script it).
  template <class D, class... Args>
  D& UseDriver(Args&&... args) {
    auto owned = std::make_unique<D>(std::forward<Args>(args)...);
    D& ref = *owned;
    SetDriver(std::move(owned));
    return ref;
  }
  DeviceDriver* Driver() const { return driver_.get(); }

  /// The readings of the latest sample (the current frame once the input phase has run).
  const DeviceFrame& Readings() const { return frame_; }
  /// Change of the head's angular velocity over the last frame, in rad/s² (headset axes).
  Vector3 HeadAngularAcceleration() const { return angularAcceleration_; }
  /// Number of samples taken so far (one per frame while the world runs).
  long SampleCount() const { return samples_; }

  /// Controller and desktop input of the current frame.
  const InputState& Input() const { return input_; }
  /// Latches the latest sample into Input(), computing the edges against the previous latch. The
  /// service does this itself each frame; calling it again for the same sample changes nothing, so
  /// edges stay true for the whole frame however many readers refresh.
  void RefreshController();

  // Switches of the headset runtime and the gyroscope.
  bool monoscopic = false;          ///< render one image for both eyes
  bool positionalTracking = true;   ///< head position follows the tracker (off: only rotation does)
  bool gyroscopeEnabled = false;    ///< the device gyroscope reports readings (off: zeros)

  /// The runtime's shared display service, refreshed each frame.
  const DisplayService& SharedDisplay() const { return sharedDisplay_; }

  /// Screen capture backend; nullptr when there is no display (headless).
  ScreenCaptureBackend* CaptureBackend() const { return captureBackend_.get(); }
  void SetCaptureBackend(std::unique_ptr<ScreenCaptureBackend> backend);

  void OnInput(float unscaledDeltaTime) override;

 private:
  friend class TrackedHead;
  void AddTrackedHead(TrackedHead* head);
  void RemoveTrackedHead(TrackedHead* head);
  void ApplyHeadPose();

  World& world_;
  std::unique_ptr<DeviceDriver> driver_;
  DeviceFrame frame_;
  Vector3 previousAngularVelocity_;
  Vector3 angularAcceleration_;
  DisplayService sharedDisplay_;
  long samples_ = 0;
  long latchedSample_ = 0;
  InputState input_;
  std::vector<TrackedHead*> heads_;
  std::unique_ptr<ScreenCaptureBackend> captureBackend_;
};

}  // namespace peck
