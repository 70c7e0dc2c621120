#pragma once
// A trigger zone that makes the player float.

#include "platform/Component.h"

namespace peck {

class PlayerMovement;

/// While the player is inside, the player's locomotion lifts it toward this zone's position: the lift is
/// `hoverForce` and its reach `hoverDistance` (see PlayerMovement::CallHover). Leaving clears the source,
/// unless another zone has taken over meanwhile.
class PlatformHover : public Component {
 public:
  float hoverDistance = 0;  ///< metres, reach of the lift
  float hoverForce = 0;     ///< m/s, strength of the lift

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  static PlayerMovement* MovementOf(Collider& other);
};

}  // namespace peck
