/*
 * Watches for the back key each frame and hands the wait for a second press to a routine, with
 * `press` keeping a second routine from starting meanwhile.
 */
#include "flow/BackQuit.h"

#include "platform/Registry.h"
#include "platform/Time.h"
#include "platform/devices/InputDevices.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/scene/SceneManager.h"
#include "player/PlayerManager.h"
#include "ui/PlayerUI.h"

namespace peck {

namespace {
// The display's back-button sign.
void ShowSign(bool on) {
  PlayerManager* hub = PlayerManager::Instance();
  PlayerUI* display = hub ? hub->ui.Get() : nullptr;
  if (MeshRenderer* sign = display ? display->backButton.Get() : nullptr) sign->SetEnabled(on);
}
}  // namespace

void BackQuit::OnFrame() {
  if (!InputDevices::BackKeyDown() || press) return;
  press = true;
  ShowSign(true);
  StartRoutine(DoublePress());
}

Task BackQuit::DoublePress() {
  // BackKeyDown is still true in the frame of the first press; without this wait that press would
  // count as the second too.
  co_await NextFrame{};
  float t = 0;
  while (true) {
    if (t > delay) {
      ShowSign(false);
      press = false;
      co_return;
    }
    t += Time::UnscaledDeltaTime();
    if (InputDevices::BackKeyDown()) {
      SceneManager::Get().Quit();
      // `press` stays true here, so OnFrame starts no new wait while quitting.
      co_return;
    }
    co_await NextFrame{};
  }
}

PECK_COMPONENT(BackQuit) { type.Field("press", &BackQuit::press).Field("delay", &BackQuit::delay); }

}  // namespace peck
