/*
 * Turns a back-key release into a LoadNext request; without a live loader the release does
 * nothing.
 */
#include "flow/ForceReset.h"

#include "flow/LoadingManager.h"
#include "platform/Registry.h"
#include "platform/devices/InputDevices.h"

namespace peck {

void ForceReset::OnFrame() {
  if (!InputDevices::BackKeyUp()) return;
  if (LoadingManager* loader = LoadingManager::Instance()) loader->LoadNext(loader->activeScene);
}

PECK_COMPONENT(ForceReset) {}

}  // namespace peck
