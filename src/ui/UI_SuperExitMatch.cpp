/*
 * Runs the shared LeaveMatch routine once, handing it the scene load as a callback.
 */
#include "ui/UI_SuperExitMatch.h"

#include "flow/LoadingManager.h"
#include "platform/Registry.h"
#include "ui/LeaveMatch.h"

namespace peck {

void UI_SuperExitMatch::CallHit() {
  if (isHit) return;
  isHit = true;
  StartRoutine(LeaveMatch(*this, false, [this] {
    // `scene` is read when the callback runs, so a change made after the hit still counts.
    if (LoadingManager* loader = LoadingManager::Instance()) loader->LoadNext(scene);
  }));
}

PECK_COMPONENT(UI_SuperExitMatch) {
  RegisterGameScenes();
  type.Field("isHit", &UI_SuperExitMatch::isHit)
      .Field("scene", &UI_SuperExitMatch::scene)
      .Operation("CallHit", &UI_SuperExitMatch::CallHit);
}

}  // namespace peck
