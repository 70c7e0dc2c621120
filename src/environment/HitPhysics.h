#pragma once
// A peckable prop that flies off when pecked.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class RayHit;
class Rigidbody;

/// Wired by scene data to the prop's Hit hook: makes the body dynamic and pushes it at the hit point,
/// away from the hitter, with the hit's strength as impulse.
class HitPhysics : public Component {
 public:
  Ref<RayHit> rayHit;            ///< this prop's hit record
  Ref<Rigidbody> rigid;          ///< the prop's body
  float verticalHitFactor = 1;   ///< not read by this component

  /// The reaction to a hit.
  void CallHit();
};

}  // namespace peck
