#pragma once
// The title's start button.

#include "platform/Component.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

/// Pops in when switched on. A peck locks the player, pops the button out and asks the title for the next
/// scene (the level selection); `BackHome` does the same towards the title itself.
class UI_TitleStart : public Component {
 public:
  ValueCurve fade;  ///< pop curve

  /// The button's reaction to a peck (wired to its Hit hook).
  void CallHit();
  /// Locks the player, pops the button out and asks the scene loader for the title.
  void BackHome();

  void OnActivate() override;
};

}  // namespace peck
