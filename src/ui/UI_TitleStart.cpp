/*
 * Ties the button's pop to a scene change: both reactions lock the player, start the pop-out and
 * then request a scene, each from a different manager.
 */
#include "ui/UI_TitleStart.h"

#include "flow/LoadingManager.h"
#include "flow/TitleManager.h"
#include "platform/Registry.h"
#include "player/PlayerManager.h"
#include "ui/CurvePop.h"

namespace peck {

namespace {
// With no player hub the lock is skipped and the caller still goes on to its scene request.
void LockPlayer() {
  if (PlayerManager* hub = PlayerManager::Instance()) hub->ModeUpdate(PlayerManager::GameModes::Locked);
}
}  // namespace

void UI_TitleStart::OnActivate() { CurvePop(&sceneObject(), fade, true); }

void UI_TitleStart::CallHit() {
  LockPlayer();
  CurvePop(&sceneObject(), fade, false);
  // Requested in the same call that starts the pop-out; nothing here waits for the pop to end.
  if (TitleManager* title = TitleManager::Instance()) title->CallNextScene();
}

void UI_TitleStart::BackHome() {
  LockPlayer();
  CurvePop(&sceneObject(), fade, false);
  if (LoadingManager* loader = LoadingManager::Instance()) loader->LoadNext(GameScenes::Title);
}

PECK_COMPONENT(UI_TitleStart) {
  type.Field("fade", &UI_TitleStart::fade)
      .Operation("CallHit", &UI_TitleStart::CallHit)
      .Operation("BackHome", &UI_TitleStart::BackHome);
}

}  // namespace peck
