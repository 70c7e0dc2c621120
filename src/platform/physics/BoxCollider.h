#pragma once
// A box collider.

#include "platform/physics/Collider.h"

namespace peck {

/// A box of `size` metres (before the object's scale), centred on `center`, aligned with the object.
class BoxCollider : public Collider {
 public:
  /// Edge lengths in the object's local space, metres.
  Vector3 size{1, 1, 1};

  void Describe(ColliderShape& out, Vector3 lossyScale) const override;
};

}  // namespace peck
