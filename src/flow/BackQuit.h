#pragma once
// The headset's back key: a double press within a second quits the game.

#include "platform/Component.h"
#include "platform/Routine.h"

namespace peck {

/// The first press shows the display's back-button sign for `delay` real seconds; a second press in that
/// time quits the application. Real time, so it works during a freeze too.
class BackQuit : public Component {
 public:
  bool press = false;  ///< the first press is pending
  float delay = 1;     ///< real seconds a second press may follow the first

  void OnFrame() override;

 private:
  Task DoublePress();
};

}  // namespace peck
