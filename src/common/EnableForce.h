#pragma once
// Kicks a body off in a slightly random direction each time it is switched on.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace peck {

class Rigidbody;

/// On every activation adds an impulse of (baseVector + r̂) × strenght, where r is a random vector with
/// x, z in [-random, random] and y in [0, random], and a torque (as a force) along a random unit axis.
/// Both random vectors are normalised, so `random` sets only the spread of directions, not their size;
/// with `random` 0 the push is along `baseVector` alone and no torque is added.
class EnableForce : public Component {
 public:
  Ref<Rigidbody> body;                   ///< the body kicked; nothing happens while it is missing
  float strenght = 4;                    ///< newton-seconds per unit of the push direction
  float random = 0.2f;                   ///< bound of the random spread
  Vector3 baseVector{0, 1, 0};           ///< the push direction without spread

  void OnActivate() override;
};

}  // namespace peck
