#pragma once
// A sphere collider.

#include "platform/physics/Collider.h"

namespace peck {

/// A sphere of `radius` metres around `center`. Under a non-uniform scale the largest axis scale applies.
class SphereCollider : public Collider {
 public:
  /// Radius before the object's scale, metres.
  float radius = 0.5f;

  void Describe(ColliderShape& out, Vector3 lossyScale) const override;
};

}  // namespace peck
