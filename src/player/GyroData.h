#pragma once
// The peck detector: turns the head's measured motion into pecks and hard pecks.

#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Hook.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/devices/DisplayService.h"
#include "platform/devices/InputTracking.h"

namespace peck {

/// Samples the head's motion once a frame from one of four sources and decides whether a peck has just
/// happened: a frame whose per-frame velocity change points forward, hardly sideways or up, after two
/// frames in a row with almost no turn of the head. Fires `Call` on every peck and `Call` then
/// `CallHard` on a hard one. One live instance for the whole run.
class GyroData : public Component {
 public:
  /// Second-order Butterworth low-pass (bilinear transform), one per axis of the gyroscope source.
  struct IIRFilter {
    float a0 = 0, a1 = 0, a2 = 0;  ///< feed-forward coefficients
    float b1 = 0, b2 = 0;          ///< feedback coefficients, signed so that a step is a pure sum
    float x1 = 0, x2 = 0;          ///< last two inputs
    float y1 = 0, y2 = 0;          ///< last two outputs
    IIRFilter() = default;
    /// Designs the filter for a sampling rate and a cut-off frequency, both in Hz.
    IIRFilter(float samplingrate, float frequency);
  };

  GyroData();

  /// The live detector, or nullptr.
  static GyroData* Instance();

  bool debugView = false;      ///< draw the acceptance box in debug views only
  bool isHMDManager = false;   ///< source: the headset runtime's shared display service
  bool isXR = false;           ///< source: the centre-eye node of the XR tracking states
  bool isHMDBypass = false;    ///< source: this detector's own display-service object (wins over the others)
  Ref<SceneObject> cam;        ///< head camera; its local rotation turns headset samples into the rig's axes
  std::unique_ptr<DisplayService> display;  ///< own display-service object, made on creation if not set
  IIRFilter accLowPassX, accLowPassY, accLowPassZ;  ///< gyroscope source only, made on activation
  float lpCutoff = 6;          ///< Hz, cut-off of the three filters
  float framerate = 60;        ///< Hz, sampling rate the filter design assumes
  float zTreshold = 0;         ///< m/s, forward component a peck must exceed
  float zTresholdHard = 0;     ///< m/s, forward component a hard peck must exceed
  float zeroTreshold = 0;      ///< m/s, forward component below which the detector re-arms
  float xTresholds = 0;        ///< m/s, bound on the absolute sideways component of a peck
  float yTreshold = 0;         ///< m/s, bound on the absolute vertical component of a peck
  float yAngle = 1;            ///< degrees, bound on the absolute per-frame yaw
  float xAngle = 1;            ///< degrees, bound on the absolute per-frame pitch
  bool peck = false;           ///< a peck fired and the detector is not re-armed yet
  bool angle = false;          ///< the previous frame passed the rotation gate
  Hook Call;                   ///< every peck, hard or not
  Hook CallHard;               ///< hard pecks, after Call
  float g = 9.80665f;          ///< standard gravity: the gyroscope's acceleration is in units of g
  std::vector<XRNodeState> nodeStatesCache;  ///< reused buffer of the tracking-node query
  Vector3 angAcc{};            ///< last angular sample of the XR and own-display sources
  Vector3 acc{};               ///< last acceleration of the XR and own-display sources

  /// Centre-eye node's acceleration (m/s²) from the XR node states; zero and false when there is none.
  bool TryGetAcceleration(Vector3& acc);
  /// Centre-eye node's angular acceleration from the XR node states; zero and false when there is none.
  bool TryGetAngularAcceleration(Vector3& acc);
  /// The own display object's acceleration, m/s².
  Vector3 GetAcceleration();
  /// The own display object's angular velocity, rad/s (velocity, whatever the name says).
  Vector3 GetAngularAcceleration();
  /// One step of `iirfilter` on input `x0`; returns the output.
  float filter(float x0, IIRFilter& iirfilter);

  void OnCreate() override;
  void OnActivate() override;
  void OnFrame() override;

 private:
  void Sample(float dt);
  void PeckTest();
  bool IsLive() const;
};

}  // namespace peck
