#pragma once
// A capsule collider.

#include "platform/physics/Collider.h"

namespace peck {

/// A capsule around `center` along one of the object's local axes: `height` end to end (including the two
/// half-spheres; never less than 2 × `radius`). The radius scales with the larger of the two cross axes.
class CapsuleCollider : public Collider {
 public:
  /// Radius before the object's scale, metres.
  float radius = 0.5f;
  /// Length from end to end before the object's scale, metres.
  float height = 2.0f;
  /// Axis of the capsule in the object's local space: 0 x, 1 y, 2 z.
  int direction = 1;

  void Describe(ColliderShape& out, Vector3 lossyScale) const override;
};

}  // namespace peck
