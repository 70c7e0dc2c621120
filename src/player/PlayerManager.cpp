/*
 * Keeps one player hub alive and switches the whole player between game modes. The first copy
 * created registers itself and starts Locked; others then call ModeUpdate, which passes the mode
 * on to the aim ray, PlayerMode and PlayerMovement. It also passes a death on to the scene set-up
 * and the fader, and moves the player together with the camera rig.
 */
#include "player/PlayerManager.h"

#include <cstdio>

#include "audio/PitchBend.h"
#include "audio/PlayerMusic.h"
#include "audio/SoundManager.h"
#include "flow/SceneSetup.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/physics/CharacterController.h"
#include "player/Camera6DOF.h"
#include "player/PlayerAnimations.h"
#include "player/PlayerMode.h"
#include "player/PlayerMovement.h"
#include "player/RayCaster.h"
#include "ui/PlayerUI.h"
#include "ui/UI_PlayerFader.h"

namespace peck {

PlayerManager* PlayerManager::Instance() { return InstanceOf<PlayerManager>(); }

bool PlayerManager::IsLive() const { return Instance() == this; }

void PlayerManager::OnCreate() {
  // A later copy returns before it registers, so the instance set by the first one stays in place.
  if (Instance()) {
    SceneObject::Destroy(&sceneObject());
    return;
  }
  SetInstanceOf<PlayerManager>(this);
  sceneObject().MarkPersistent();
}

void PlayerManager::OnFirstFrame() {
  // A later copy is destroyed at the end of this frame and must not lock the live player.
  if (!IsLive()) return;
  ModeUpdate(GameModes::Locked);
  // Unless scene data filled cameraFollow, a ForcePosition call before this point moves the body
  // without the rig.
  cameraFollow = Camera6DOF::Instance();
}

void PlayerManager::ModeUpdate(GameModes state) {
  // There is no early return for a repeated mode: Locked set twice stops the locomotion twice.
  // Only PlayerMode::UpdateState skips a repeated state, because it is called with force false.
  gameMode = state;
  RayCaster* caster = ray.Get();
  PlayerMode* modes = mode.Get();
  PlayerMovement* locomotion = move.Get();
  switch (state) {
    case GameModes::Selection:
      if (caster) {
        caster->locked = false;
        caster->maxLenght = selectionRayLenght;
      }
      if (modes) modes->UpdateState(PlayerMode::PlayerState::Selection, false);
      if (caster) caster->menuMode = true;
      if (locomotion) locomotion->StopMoving();
      break;
    case GameModes::Action:
      if (caster) {
        caster->locked = false;
        caster->maxLenght = actionRayLenght;
        caster->menuMode = false;
      }
      if (modes) modes->UpdateState(PlayerMode::PlayerState::Walk, false);
      // The motion flags (death included) are cleared and motion applies again; the forces stay.
      if (locomotion) locomotion->StartMoving();
      break;
    case GameModes::Locked:
      // menuMode and maxLenght keep the values of the mode before; only Selection and Action set
      // them.
      if (caster) caster->locked = true;
      if (modes) modes->UpdateState(PlayerMode::PlayerState::Locked, false);
      // StopMoving leaves PlayerMovement's `dead` flag as it is, so locking a dead player does not
      // make its death be reported again.
      if (locomotion) locomotion->StopMoving();
      break;
  }
}

void PlayerManager::CallDeath() {
  // PlayerMovement calls this when the body leaves the death planes. The game mode is not changed
  // here, and either receiver may be missing without holding back the other.
  if (SceneSetup* setup = SceneSetup::Instance()) setup->set = true;
  if (UI_PlayerFader* fade = UI_PlayerFader::OfPlayer()) fade->FadeIn();
}

void PlayerManager::ForcePosition(Vector3 pos, Quaternion rot) {
  CharacterController* controller = GetComponent<CharacterController>();
  // The controller is off while the transform is written, so it takes no part in the jump to the
  // new place. Afterwards it is switched on whatever its state was before.
  if (controller) controller->SetEnabled(false);
  char text[96];
  std::snprintf(text, sizeof text, "S C E N E = player Moved  (%.2f, %.2f, %.2f)", pos.x, pos.y, pos.z);
  Debug::Log(text);
  transform().SetPositionAndRotation(pos, rot);
  if (controller) controller->SetEnabled(true);
  // The rig comes last, when the root already stands at its new position and rotation.
  if (Camera6DOF* rig = cameraFollow.Get()) rig->TeleportCameraToPlayer();
}

PECK_COMPONENT(PlayerManager) {
  RegisterEnum<PlayerManager::GameModes>("PlayerManager.GameModes",
                                         {{"Selection", PlayerManager::GameModes::Selection},
                                          {"Action", PlayerManager::GameModes::Action},
                                          {"Locked", PlayerManager::GameModes::Locked}});
  type.Field("firstTimeTitle", &PlayerManager::firstTimeTitle)
      .Field("selectionRayLenght", &PlayerManager::selectionRayLenght)
      .Field("actionRayLenght", &PlayerManager::actionRayLenght)
      .Field("mode", &PlayerManager::mode)
      .Field("move", &PlayerManager::move)
      .Field("ray", &PlayerManager::ray)
      .Field("anim", &PlayerManager::anim)
      .Field("ui", &PlayerManager::ui)
      .Field("music", &PlayerManager::music)
      .Field("sound", &PlayerManager::sound)
      .Field("pitch", &PlayerManager::pitch)
      .Field("gameMode", &PlayerManager::gameMode)
      .Field("cameraFollow", &PlayerManager::cameraFollow)
      .Operation("ModeUpdate", &PlayerManager::ModeUpdate)
      .Operation("CallDeath", &PlayerManager::CallDeath);
}

}  // namespace peck
