/*
 * Keeps a flag in step with the display's active state and flips both on a key release.
 */
#include "devtools/ToggleDebugUI.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/devices/InputDevices.h"

namespace peck {

void ToggleDebugUI::OnFirstFrame() {
  // Without this, a display that starts visible would need two releases to hide.
  if (SceneObject* ui = debugUI.Get()) toggle = ui->ActiveSelf();
}

void ToggleDebugUI::OnFrame() {
  if (!InputDevices::BackKeyUp()) return;
  if (SceneObject* ui = debugUI.Get()) ui->SetActive(!toggle);
  toggle = !toggle;
}

PECK_COMPONENT(ToggleDebugUI) { type.Field("debugUI", &ToggleDebugUI::debugUI).Field("toggle", &ToggleDebugUI::toggle); }

}  // namespace peck
