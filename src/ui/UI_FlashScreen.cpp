/*
 * Shows a renderer briefly: every call starts a routine of its own that enables the renderer,
 * waits and disables it.
 */
#include "ui/UI_FlashScreen.h"

#include "platform/Registry.h"
#include "platform/rendering/Renderer.h"

namespace peck {

void UI_FlashScreen::OnCreate() {
  // The wait is built once here, so changing flashLenght later does not alter the flashes.
  flashWait_ = WaitSeconds{flashLenght};
  if (Renderer* r = flash.Get()) r->SetEnabled(false);
}

void UI_FlashScreen::CallFlash() { StartRoutine(Flash()); }

Task UI_FlashScreen::Flash() {
  if (Renderer* r = flash.Get()) r->SetEnabled(true);
  co_await flashWait_;
  if (Renderer* r = flash.Get()) r->SetEnabled(false);
}

PECK_COMPONENT(UI_FlashScreen) {
  type.Field("flash", &UI_FlashScreen::flash)
      .Field("flashLenght", &UI_FlashScreen::flashLenght)
      .Operation("CallFlash", &UI_FlashScreen::CallFlash);
}

}  // namespace peck
