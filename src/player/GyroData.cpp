/*
 * Turns one motion sample per frame into peck events. OnFrame calls Sample, which picks a source,
 * scales its acceleration by the frame time and stores the result as this object's position, with
 * the frame's rotation as its Euler angles. PeckTest then reads both back from the transform, so
 * Sample must run first and nothing else should move the object in between. The flags `angle` and
 * `peck` carry state from one frame to the next.
 */
#include "player/GyroData.h"

#include <cmath>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/devices/Gyroscope.h"

namespace peck {

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kSqrt2 = 1.4142135f;
constexpr float kRadToDeg = 57.29578f;
}  // namespace

GyroData::IIRFilter::IIRFilter(float samplingrate, float frequency) {
  // The cut-off must lie above 0, because q is a divisor below, and under half the sampling rate,
  // where the tangent blows up. For 60 Hz and 6 Hz, k is about 0.325 and a0 about 0.067; the five
  // coefficients sum to 1, so a constant input passes unchanged.
  const float k = std::tan(kPi * frequency / samplingrate);
  const float q = k * k;
  a0 = q / (q + (kSqrt2 * k + 1));
  a1 = 2 * a0;
  a2 = a0;
  b1 = a1 / q - a1;
  b2 = 1 - a1 - a1 / q;
}

GyroData::GyroData() { nodeStatesCache.reserve(8); }

GyroData* GyroData::Instance() { return InstanceOf<GyroData>(); }

bool GyroData::IsLive() const { return Instance() == this; }

bool GyroData::TryGetAcceleration(Vector3& out) {
  InputTracking::GetNodeStates(nodeStatesCache);
  for (const XRNodeState& node : nodeStatesCache)
    if (node.nodeType == XRNode::CenterEye && node.TryGetAcceleration(out)) return true;
  // Clears the caller's vector, so a frame without tracking does not reuse the previous sample.
  out = Vector3{};
  return false;
}

bool GyroData::TryGetAngularAcceleration(Vector3& out) {
  InputTracking::GetNodeStates(nodeStatesCache);
  for (const XRNodeState& node : nodeStatesCache)
    if (node.nodeType == XRNode::CenterEye && node.TryGetAngularAcceleration(out)) return true;
  out = Vector3{};
  return false;
}

Vector3 GyroData::GetAcceleration() { return display ? display->Acceleration() : Vector3{}; }

Vector3 GyroData::GetAngularAcceleration() { return display ? display->AngularVelocity() : Vector3{}; }

float GyroData::filter(float x0, IIRFilter& f) {
  const float y = f.a0 * x0 + f.a1 * f.x1 + f.a2 * f.x2 + f.b1 * f.y1 + f.b2 * f.y2;
  // The older slots are filled first; otherwise the last input and output would be lost before
  // they moved down.
  f.x2 = f.x1;
  f.x1 = x0;
  f.y2 = f.y1;
  f.y1 = y;
  return y;
}

void GyroData::OnCreate() {
  if (!Instance()) {
    SetInstanceOf<GyroData>(this);
    sceneObject().MarkPersistent();
  } else {
    SceneObject::Destroy(&sceneObject());
  }
  if (!display) display = std::make_unique<DisplayService>();
}

void GyroData::OnActivate() {
  Gyroscope::SetEnabled(true);
  // Building the filters anew also clears their history, so a reactivated detector does not start
  // from old samples.
  if (!isHMDManager && !isXR) {
    accLowPassX = IIRFilter(framerate, lpCutoff);
    accLowPassY = IIRFilter(framerate, lpCutoff);
    accLowPassZ = IIRFilter(framerate, lpCutoff);
  }
}

void GyroData::OnFrame() {
  // A later copy is destroyed at the end of its first frame; until then it must not fire pecks of its own.
  if (!IsLive()) return;
  Sample(Time::DeltaTime());
  PeckTest();
}

void GyroData::Sample(float dt) {
  if (display) display->Refresh();
  SceneObject* camObject = cam.Get();
  const Quaternion r = camObject ? camObject->transform().LocalRotation() : Quaternion::Identity();
  Vector3 d{};
  Vector3 w{};
  if (isHMDBypass) {
    acc = GetAcceleration();
    // Flipping z makes forward positive: with no head rotation, an acceleration of -5 along z over
    // 0.02 s gives a forward component of 0.1.
    d = r * Vector3(acc.x, acc.y, -acc.z) * dt;
    angAcc = GetAngularAcceleration();
    w = angAcc;
  } else if (isXR) {
    TryGetAcceleration(acc);
    d = r * Vector3(acc.x, acc.y, -acc.z) * dt;
    TryGetAngularAcceleration(angAcc);
    w = angAcc;
  } else if (isHMDManager) {
    const DisplayService& shared = DisplayService::Shared();
    const Vector3 a = shared.Acceleration();
    d = r * Vector3(a.x, a.y, -a.z) * dt;
    w = shared.AngularVelocity();
  } else {
    const Vector3 u = Gyroscope::UserAcceleration();
    // Filters the velocity change, not the raw reading. Each filter steps once per frame here, as
    // its history requires.
    d = Vector3(filter(u.x * g * dt, accLowPassX), filter(u.y * g * dt, accLowPassY),
                filter(-(u.z * g * dt), accLowPassZ));
    w = Gyroscope::RotationRateUnbiased();
  }
  Transform& t = transform();
  t.SetPosition(d);
  t.SetEulerAngles(w * dt * kRadToDeg);
}

void GyroData::PeckTest() {
  Transform& t = transform();
  const Vector3 euler = t.EulerAngles();
  // Euler angles wrap, so a yaw of 359.5 has to count as half a degree. A frame that turns too far
  // leaves before the re-arm check and makes the next frame unable to fire.
  if (std::fabs(Mathf::DeltaAngle(euler.y, 0)) >= yAngle) {
    angle = false;
    return;
  }
  if (std::fabs(Mathf::DeltaAngle(euler.x, 0)) >= xAngle) {
    angle = false;
    return;
  }
  Vector3 p = t.Position();
  if (angle && !peck && p.z > zTreshold && std::fabs(p.x) < xTresholds && std::fabs(p.y) < yTreshold) {
    // Set before the hooks run, so they already see the detector as fired.
    peck = true;
    Call.Invoke();
    // The hooks may have moved things; the hard test reads the stored sample again.
    p = t.Position();
    if (p.z > zTresholdHard) {
      CallHard.Invoke();
      Debug::Log("CALL HARD!!!");
    } else {
      Debug::Log("CALL PECK!!!");
    }
    angle = true;
    return;
  }
  // One thrust fires once: with `zTreshold` 0.08 and `zeroTreshold` 0.02, a z of 0.1 fires, 0.05
  // changes nothing and 0.01 re-arms.
  if (p.z < zeroTreshold) peck = false;
  angle = true;
}

PECK_COMPONENT(GyroData) {
  type.Field("debugView", &GyroData::debugView)
      .Field("isHMDManager", &GyroData::isHMDManager)
      .Field("isXR", &GyroData::isXR)
      .Field("isHMDBypass", &GyroData::isHMDBypass)
      .Field("cam", &GyroData::cam)
      .Field("lpCutoff", &GyroData::lpCutoff)
      .Field("framerate", &GyroData::framerate)
      .Field("zTreshold", &GyroData::zTreshold)
      .Field("zTresholdHard", &GyroData::zTresholdHard)
      .Field("zeroTreshold", &GyroData::zeroTreshold)
      .Field("xTresholds", &GyroData::xTresholds)
      .Field("yTreshold", &GyroData::yTreshold)
      .Field("yAngle", &GyroData::yAngle)
      .Field("xAngle", &GyroData::xAngle)
      .Field("peck", &GyroData::peck)
      .Field("angle", &GyroData::angle)
      .Field("Call", &GyroData::Call)
      .Field("CallHard", &GyroData::CallHard)
      .Field("g", &GyroData::g);
}

}  // namespace peck
