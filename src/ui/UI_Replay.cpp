/*
 * Runs LeaveMatch once for the button, passing false where the exit button passes its standalone
 * flag, and a reload as the callback.
 */
#include "ui/UI_Replay.h"

#include "flow/LoadingManager.h"
#include "platform/Registry.h"
#include "ui/LeaveMatch.h"

namespace peck {

void UI_Replay::CallHit() {
  if (isHit) return;
  isHit = true;
  StartRoutine(LeaveMatch(*this, false, [] {
    if (LoadingManager* loader = LoadingManager::Instance()) loader->Reload();
  }));
}

PECK_COMPONENT(UI_Replay) { type.Field("isHit", &UI_Replay::isHit).Operation("CallHit", &UI_Replay::CallHit); }

}  // namespace peck
