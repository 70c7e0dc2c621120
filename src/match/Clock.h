#pragma once
// The time-bonus pickup: pecked by the player, it adds match time.

#include "match/TakenPickup.h"

namespace peck {

/// A clock pickup. Taken after the match has ended it still bursts and goes back, and adds nothing.
class Clock : public TakenPickup {
 public:
  /// Time bonuses given per pickup; one is the match's time per point.
  int timePoints = 1;

 protected:
  void Give(SceneObject* caller) override;
};

}  // namespace peck
