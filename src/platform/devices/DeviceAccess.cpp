// Static accessors of the device layer: each reads the current world's Devices service.
#include <string>

#include "platform/Log.h"
#include "platform/devices/Devices.h"
#include "platform/devices/DisplayService.h"
#include "platform/devices/Gyroscope.h"
#include "platform/devices/Headset.h"
#include "platform/devices/InputDevices.h"
#include "platform/devices/InputTracking.h"

namespace peck {

// ---- Headset ----

bool Headset::IsWorn() { return Devices::Current().Readings().worn; }
// The switch is kept in the current world's Devices service, so each world has its own setting and
// this call changes only the current one.
void Headset::SetMonoscopic(bool on) { Devices::Current().monoscopic = on; }
bool Headset::Monoscopic() { return Devices::Current().monoscopic; }
void Headset::SetPositionalTracking(bool on) { Devices::Current().positionalTracking = on; }
bool Headset::PositionalTracking() { return Devices::Current().positionalTracking; }

// ---- Display service ----

const DisplayService& DisplayService::Shared() { return Devices::Current().SharedDisplay(); }
// Takes the head sample already stored for this frame and does not ask the driver for a new one,
// so repeated calls between two samples work from the same readings.
void DisplayService::Refresh() { Take(Devices::Current().Readings().head); }

// ---- Gyroscope ----

void Gyroscope::SetEnabled(bool on) { Devices::Current().gyroscopeEnabled = on; }
bool Gyroscope::Enabled() { return Devices::Current().gyroscopeEnabled; }

// Dividing by standard gravity turns m/s² into g: a forward thrust of 9.80665 m/s² is stored as z
// = -9.80665 and reads as -1 here. While the gyroscope is off the result is zero, which looks the
// same as a head at rest; Enabled() tells the two apart.
Vector3 Gyroscope::UserAcceleration() {
  const Devices& d = Devices::Current();
  // Same axes as the display service; only the unit differs.
  return d.gyroscopeEnabled ? d.Readings().head.acceleration / kStandardGravity : Vector3{};
}

Vector3 Gyroscope::RotationRateUnbiased() {
  const Devices& d = Devices::Current();
  return d.gyroscopeEnabled ? d.Readings().head.angularVelocity : Vector3{};
}

// ---- Tracked nodes ----

void InputTracking::GetNodeStates(std::vector<XRNodeState>& states) {
  const Devices& d = Devices::Current();
  const HeadSample& head = d.Readings().head;
  // Whatever the caller left in the vector is dropped, so it ends with four entries in a fixed
  // order: head, centre eye, left eye, right eye.
  states.clear();

  XRNodeState full;
  full.tracked = true;
  full.available = XRNodeState::kPosition | XRNodeState::kRotation | XRNodeState::kAngularVelocity |
                   XRNodeState::kAcceleration | XRNodeState::kAngularAcceleration;
  full.position = head.position;
  full.rotation = head.rotation;
  full.angularVelocity = head.angularVelocity;
  full.acceleration = head.acceleration;
  full.angularAcceleration = d.HeadAngularAcceleration();
  full.nodeType = XRNode::Head;
  states.push_back(full);
  // push_back stored a copy, so changing the type here leaves the head entry as it was and the
  // centre eye gets the same readings.
  full.nodeType = XRNode::CenterEye;
  states.push_back(full);

  // The side eyes start from a fresh state whose mask names position and rotation alone, so a
  // reader that checks `available` does not take the unset motion fields for measured zeros.
  XRNodeState eye;
  eye.tracked = true;
  eye.available = XRNodeState::kPosition | XRNodeState::kRotation;
  eye.rotation = head.rotation;
  // The offset is turned with the head before it is added, because positions are in rig space:
  // with the head yawed 90° to the right, the right eye lies toward -z, no longer toward +x.
  const Vector3 halfEye = head.rotation * Vector3{kEyeDistance * 0.5f, 0, 0};
  eye.nodeType = XRNode::LeftEye;
  eye.position = head.position - halfEye;
  states.push_back(eye);
  eye.nodeType = XRNode::RightEye;
  eye.position = head.position + halfEye;
  states.push_back(eye);
}

// ---- Controller and desktop input ----

namespace {

const InputState& Input() { return Devices::Current().Input(); }

// Index of a key, or -1 after logging the unknown name.
int KnownKey(std::string_view name) {
  const int index = KeyIndex(name);
  if (index < 0) Debug::LogError("Input: there is no key named \"" + std::string(name) + "\"");
  return index;
}

// An unknown name is logged and reads as not set. The index must be checked before the test: -1
// cast to size_t would be far out of range, and bitset::test throws on that.
bool KeyBit(const KeySet& set, std::string_view name) {
  const int index = KnownKey(name);
  return index >= 0 && set.test(static_cast<std::size_t>(index));
}

// Gives -1, 0 or 1. Two keys for the same side count once, and opposite sides cancel: "right" with
// "d" gives 1, "right" with "a" gives 0. The names are not checked here, so they must be in the
// key table, as the ones GetAxis passes are.
float KeyAxis(const KeySet& keys, std::string_view plus, std::string_view plusAlt, std::string_view minus,
              std::string_view minusAlt) {
  auto held = [&](std::string_view n) { return keys.test(static_cast<std::size_t>(KeyIndex(n))); };
  return (held(plus) || held(plusAlt) ? 1.0f : 0.0f) - (held(minus) || held(minusAlt) ? 1.0f : 0.0f);
}

}  // namespace

void InputDevices::RefreshController() { Devices::Current().RefreshController(); }
Vector2 InputDevices::Thumbstick() { return Input().thumbstick; }
bool InputDevices::BackKeyDown() { return Input().backDown; }
bool InputDevices::BackKeyUp() { return Input().backUp; }
bool InputDevices::BackKey() { return Input().back; }
bool InputDevices::GetKeyDown(std::string_view name) { return KeyBit(Input().keysDown, name); }
bool InputDevices::GetKeyUp(std::string_view name) { return KeyBit(Input().keysUp, name); }
bool InputDevices::GetKey(std::string_view name) { return KeyBit(Input().keys, name); }
Vector2 InputDevices::MouseDelta() { return Input().mouseDelta; }
bool InputDevices::FireDown() { return Input().fireDown; }
bool InputDevices::FireUp() { return Input().fireUp; }
bool InputDevices::Fire() { return Input().fire; }

// Mouse axes return the frame's raw movement, while the key axes step straight between -1, 0 and 1
// without smoothing. Names must match exactly, case included; another name logs an error and reads
// 0.
float InputDevices::GetAxis(std::string_view name) {
  const InputState& in = Input();
  if (name == "Mouse X") return in.mouseDelta.x;
  if (name == "Mouse Y") return in.mouseDelta.y;
  if (name == "Horizontal") return KeyAxis(in.keys, "right", "d", "left", "a");
  if (name == "Vertical") return KeyAxis(in.keys, "up", "w", "down", "s");
  Debug::LogError("Input: there is no axis named \"" + std::string(name) + "\"");
  return 0;
}

}  // namespace peck
