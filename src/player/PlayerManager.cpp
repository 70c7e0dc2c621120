#include "player/PlayerManager.h"

#include <cstdio>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "player/NeighbourLink.h"
#include "player/PlayerMode.h"
#include "player/RayCaster.h"

namespace peck {

namespace {
constexpr NeighbourLink kMovement{"PlayerMovement"};
constexpr NeighbourLink kUI{"PlayerUI"};
constexpr NeighbourLink kCamera{"Camera6DOF"};
constexpr NeighbourLink kSceneSetup{"SceneSetup"};
constexpr NeighbourLink kController{"CharacterController"};

// Locomotion flags cleared when the action mode starts.
constexpr const char* kActionClearedFlags[] = {"dead",         "isHover",    "isPlatform",
                                               "isJumping",    "isDeflection", "isSliding",
                                               "isMomentum",   "isInvincible", "isForward"};
}  // namespace

PlayerManager* PlayerManager::Instance() { return InstanceOf<PlayerManager>(); }

bool PlayerManager::IsLive() const { return Instance() == this; }

void PlayerManager::OnCreate() {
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
  Component* camera = kCamera.Instance();
  cameraFollow = camera ? &camera->sceneObject() : nullptr;
}

void PlayerManager::SetMoveFlag(const char* flag, bool value) {
  if (bool* f = kMovement.Field<bool>(move.Get(), flag)) *f = value;
}

void PlayerManager::ModeUpdate(GameModes state) {
  gameMode = state;
  RayCaster* caster = ray.Get();
  PlayerMode* modes = mode.Get();
  switch (state) {
    case GameModes::Selection:
      if (caster) {
        caster->locked = false;
        caster->maxLenght = selectionRayLenght;
      }
      if (modes) modes->UpdateState(PlayerMode::PlayerState::Selection, false);
      if (caster) caster->menuMode = true;
      kMovement.Call(move.Get(), "StopMoving");
      break;
    case GameModes::Action:
      if (caster) {
        caster->locked = false;
        caster->maxLenght = actionRayLenght;
        caster->menuMode = false;
      }
      if (modes) modes->UpdateState(PlayerMode::PlayerState::Walk, false);
      for (const char* flag : kActionClearedFlags) SetMoveFlag(flag, false);
      SetMoveFlag("motionActive", true);
      break;
    case GameModes::Locked:
      if (caster) caster->locked = true;
      if (modes) modes->UpdateState(PlayerMode::PlayerState::Locked, false);
      kMovement.Call(move.Get(), "StopMoving");
      break;
  }
}

void PlayerManager::CallDeath() {
  if (bool* set = NeighbourLink::FieldOf<bool>(kSceneSetup.Instance(), "set")) *set = true;
  Component* display = kUI.On(ui.Get());
  if (auto* fade = dynamic_cast<Component*>(NeighbourLink::ReferenceOf(display, "fade")))
    NeighbourLink::CallOn(fade, "FadeIn");
}

void PlayerManager::ForcePosition(Vector3 pos, Quaternion rot) {
  Component* controller = kController.On(&sceneObject());
  if (controller) controller->SetEnabled(false);
  char text[96];
  std::snprintf(text, sizeof text, "S C E N E = player Moved  (%.2f, %.2f, %.2f)", pos.x, pos.y, pos.z);
  Debug::Log(text);
  transform().SetPositionAndRotation(pos, rot);
  if (controller) controller->SetEnabled(true);
  kCamera.Call(cameraFollow.Get(), "TeleportCameraToPlayer");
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
