#pragma once
// Tracked-node states of the headset runtime, for game code.

#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace peck {

/// Kinds of tracked nodes; the values are the runtime's node numbers.
enum class XRNode : int { LeftEye = 0, RightEye = 1, CenterEye = 2, Head = 3, LeftHand = 4, RightHand = 5 };

/// One tracked node's state. Each value is readable only when its flag in `available` is set.
struct XRNodeState {
  enum Value : std::uint8_t {
    kPosition = 1,
    kRotation = 2,
    kAngularVelocity = 4,
    kAcceleration = 8,
    kAngularAcceleration = 16,
  };
  XRNode nodeType = XRNode::CenterEye;
  bool tracked = false;
  std::uint8_t available = 0;
  Vector3 position;  ///< rig space, metres
  Quaternion rotation = Quaternion::Identity();
  Vector3 angularVelocity;      ///< rad/s, headset axes
  Vector3 acceleration;         ///< m/s², headset axes (z toward the back of the head)
  Vector3 angularAcceleration;  ///< rad/s², headset axes

  /// Each writes the value and returns true when it is available; otherwise leaves `out` alone and
  /// returns false.
  bool TryGetPosition(Vector3& out) const { return Read(kPosition, position, out); }
  bool TryGetRotation(Quaternion& out) const { return Read(kRotation, rotation, out); }
  bool TryGetAngularVelocity(Vector3& out) const { return Read(kAngularVelocity, angularVelocity, out); }
  bool TryGetAcceleration(Vector3& out) const { return Read(kAcceleration, acceleration, out); }
  bool TryGetAngularAcceleration(Vector3& out) const {
    return Read(kAngularAcceleration, angularAcceleration, out);
  }

 private:
  template <class V>
  bool Read(Value flag, const V& value, V& out) const {
    if (!(available & flag)) return false;
    out = value;
    return true;
  }
};

/// Static access to the current world's tracked nodes.
class InputTracking {
 public:
  /// Replaces the contents of `states` with every tracked node, in this order: head, centre eye, left
  /// eye, right eye. The head and the centre eye carry the full head motion; the eyes carry only their
  /// pose (half the eye distance left and right of the centre). Once `states` has room for four nodes
  /// the call allocates nothing.
  static void GetNodeStates(std::vector<XRNodeState>& states);
  /// Distance between the eyes used for the eye nodes, metres.
  static constexpr float kEyeDistance = 0.064f;
};

}  // namespace peck
