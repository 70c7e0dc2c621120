/*
 * Changes the saved progress in the store, then shows the press; level entries already in memory
 * are not touched here.
 */
#include "flow/ResetPlayerPrefs.h"

#include "flow/SaveManager.h"
#include "platform/scene/Preferences.h"
#include "platform/Registry.h"
#include "platform/Transform.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"

namespace peck {

void ResetPlayerPrefs::CallHit() {
  Preferences::Store().DeleteAll();
  ShowPress();
}

void ResetPlayerPrefs::Cheat() {
  // Overwrites without comparing, so a stored 1500 drops to 1000. An entry gains only if its
  // saveRegister is one of these names.
  for (const char* level : {"Level01", "Level02", "Level03", "Level04"}) SaveManager::saveInt(level, 1000);
  ShowPress();
}

void ResetPlayerPrefs::ShowPress() {
  // Local x and z become 0, so a button placed off its parent's axis would jump sideways.
  transform().SetLocalPosition({0, verticalShift, 0});
  if (Collider* c = col.Get()) c->SetEnabled(false);
  if (AudioSource* s = sound.Get()) s->Play();
}

PECK_COMPONENT(ResetPlayerPrefs) {
  type.Field("doDebug", &ResetPlayerPrefs::doDebug)
      .Field("verticalShift", &ResetPlayerPrefs::verticalShift)
      .Field("col", &ResetPlayerPrefs::col)
      .Field("sound", &ResetPlayerPrefs::sound)
      .Operation("CallHit", &ResetPlayerPrefs::CallHit)
      .Operation("Cheat", &ResetPlayerPrefs::Cheat);
}

}  // namespace peck
