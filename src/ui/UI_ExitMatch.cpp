/*
 * Runs LeaveMatch once for the button and hands it, as a callback, the request for the level
 * selection scene.
 */
#include "ui/UI_ExitMatch.h"

#include "flow/LoadingManager.h"
#include "platform/Registry.h"
#include "ui/LeaveMatch.h"

namespace peck {

void UI_ExitMatch::CallHit() {
  if (isHit) return;
  // Nothing here clears this flag, so a repeated hit cannot start a second routine.
  isHit = true;
  StartRoutine(LeaveMatch(*this, isStandalone, [] {
    if (LoadingManager* loader = LoadingManager::Instance()) loader->LoadNext(GameScenes::LevelSelection);
  }));
}

PECK_COMPONENT(UI_ExitMatch) {
  type.Field("isStandalone", &UI_ExitMatch::isStandalone)
      .Field("isHit", &UI_ExitMatch::isHit)
      .Operation("CallHit", &UI_ExitMatch::CallHit);
}

}  // namespace peck
