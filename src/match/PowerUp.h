#pragma once
// The kick boot and the punch glove: pecked by the player, they switch the player into their power.

#include "match/TakenPickup.h"
#include "player/PlayerMode.h"

namespace peck {

/// A power-up pickup. The change of state is forced, so a new power replaces a running one at once.
class PowerUp : public TakenPickup {
 public:
  /// The action state given to the player: normally Turbo or Hammer.
  PlayerMode::PlayerState powerUp = PlayerMode::PlayerState::Turbo;

 protected:
  void Give(SceneObject* caller) override;
};

}  // namespace peck
