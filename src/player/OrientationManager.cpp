/*
 * Turns the head camera's pitch into a step lock and, while looking down, into the hammer's
 * readiness. PlayerMode reads pitchLock before it steps and hammerReady before it strikes, while
 * this code reads the mode's state and hammerAngle through the hub.
 */
#include "player/OrientationManager.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "player/PlayerManager.h"
#include "player/PlayerMode.h"
#include "player/PlayerMovement.h"
#include "ui/PlayerUI.h"

namespace peck {

void OrientationManager::OnFrame() {
  const SceneObject* head = cam.Get();
  if (!head) return;
  // A local x of 350 gives p = 170 and sign +1; an x of 10 gives p = −170 and sign −1. Both fold
  // to pitch 170, so each direction compares with its threshold in the same way.
  const float p = head->transform().LocalEulerAngles().x - 180.0f;
  pitchSign = Mathf::Sign(p);
  pitch = Mathf::Abs(p);
  if (pitchSign > 0) {
    pitchLock = pitch < pitchUp;
    return;  // looking up keeps the hammer's last state
  }
  pitchLock = pitch < pitchDown;
  PlayerManager* hub = playerManager.Get();
  PlayerMode* mode = hub ? hub->mode.Get() : nullptr;
  const PlayerMovement* move = hub ? hub->move.Get() : nullptr;
  const float hammerAngle = mode ? mode->hammerAngle : 140.0f;
  hammerFloor = pitch < hammerAngle;
  lookingFloorGrounded = hammerFloor && !(move && move->isAir);
  if (mode && mode->state == PlayerMode::PlayerState::Hammer) {
    // `mode` was reached through `hub`, so `hub` cannot be null here.
    if (PlayerUI* ui = hub->ui.Get()) ui->SetKickShake(lookingFloorGrounded);
    mode->hammerReady = lookingFloorGrounded;
  }
}

PECK_COMPONENT(OrientationManager) {
  type.Field("cam", &OrientationManager::cam)
      .Field("body", &OrientationManager::body)
      .Field("playerManager", &OrientationManager::playerManager)
      .Field("pitch", &OrientationManager::pitch)
      .Field("pitchSign", &OrientationManager::pitchSign)
      .Field("pitchDown", &OrientationManager::pitchDown)
      .Field("pitchUp", &OrientationManager::pitchUp)
      .Field("pitchLock", &OrientationManager::pitchLock)
      .Field("hammerFloor", &OrientationManager::hammerFloor)
      .Field("lookingFloorGrounded", &OrientationManager::lookingFloorGrounded);
}

}  // namespace peck
