#pragma once
// The player's reaction to being hit: a knock-back jump computed from the delivered hit.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class PlayerManager;
class RayHit;

/// Wired by scene data to the Hit hook of the player's own hit record. Turns the record's normal and
/// strength into a knock-back: the vertical push grows with the normal's vertical part; an attack's
/// vertical push is clamped and its horizontal push multiplied, and the jump deflects the body.
class PlayerHit : public Component {
 public:
  Ref<PlayerManager> playerManager;  ///< the hub
  Ref<RayHit> rayHit;                ///< the player's own hit record

  /// Knocks the player back from the hit last delivered to `rayHit`.
  void CallHit();
};

}  // namespace peck
