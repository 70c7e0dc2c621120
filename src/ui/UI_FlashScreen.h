#pragma once
// The white flash in front of the player's eyes when the player is knocked away.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class Renderer;

/// Shows its renderer for `flashLenght` scaled seconds per flash. Flashes may overlap: each switches the
/// renderer off at its own end.
class UI_FlashScreen : public Component {
 public:
  Ref<Renderer> flash;        ///< the flash cover, off except while flashing
  float flashLenght = 0.1f;   ///< seconds a flash lasts

  /// Starts one flash.
  void CallFlash();

  void OnCreate() override;

 private:
  Task Flash();
  WaitSeconds flashWait_;
};

}  // namespace peck
