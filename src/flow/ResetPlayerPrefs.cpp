#include "flow/ResetPlayerPrefs.h"

#include "flow/SaveManager.h"
#include "platform/scene/Preferences.h"
#include "platform/Registry.h"
#include "platform/Transform.h"

namespace peck {

PECK_COMPONENT(ResetPlayerPrefs) {
  type.Field("doDebug", &ResetPlayerPrefs::doDebug)
      .Field("verticalShift", &ResetPlayerPrefs::verticalShift)
      .Operation("CallHit", &ResetPlayerPrefs::CallHit)
      .Operation("Cheat", &ResetPlayerPrefs::Cheat);
}

void ResetPlayerPrefs::CallHit() {
  Preferences::Store().DeleteAll();
  ShowPress();
}

void ResetPlayerPrefs::Cheat() {
  for (const char* level : {"Level01", "Level02", "Level03", "Level04"}) SaveManager::saveInt(level, 1000);
  ShowPress();
}

void ResetPlayerPrefs::ShowPress() { transform().SetLocalPosition({0, verticalShift, 0}); }

}  // namespace peck
