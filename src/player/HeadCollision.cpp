#include "player/HeadCollision.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/physics/Collider.h"
#include "player/PlayerManager.h"
#include "player/PlayerMode.h"
#include "ui/UI_PlayerFader.h"

namespace peck {

bool HeadCollision::IsWall(const Collider& other) const {
  const int walls = sceneObject().world().LayerIndex("Walls");
  return walls >= 0 && other.sceneObject().Layer() == walls;
}

void HeadCollision::OnTriggerEnter(Collider& other) {
  if (!IsWall(other) || blackedOut) return;
  if (UI_PlayerFader* fader = fade.Get()) fader->FadeIn();
  blackedOut = true;
  if (PlayerMode* modes = playerMode.Get()) modes->UpdateState(PlayerMode::PlayerState::Locked, false);
  if (PlayerManager* hub = PlayerManager::Instance()) hub->ModeUpdate(PlayerManager::GameModes::Locked);
}

void HeadCollision::OnTriggerExit(Collider& /*other*/) {
  // Any exit ends the black-out, whatever volume it was: the view is never held black by bookkeeping
  // that a switched-off guard could have missed.
  if (!blackedOut) return;
  // A menu that came up while the view was black (the match screen once the match has ended) keeps the
  // selection mode it asked for: in the action mode its buttons could not be pecked, and the player could
  // not leave the level.
  PlayerManager* game = PlayerManager::Instance();
  const bool menu = game && game->gameMode == PlayerManager::GameModes::Selection;
  if (UI_PlayerFader* fader = fade.Get()) fader->FadeOut();
  blackedOut = false;
  if (menu) {
    game->ModeUpdate(PlayerManager::GameModes::Selection);  // the fade locked it again
    return;
  }
  if (PlayerMode* modes = playerMode.Get()) modes->UpdateState(PlayerMode::PlayerState::Walk, false);
  if (PlayerManager* hub = PlayerManager::Instance()) hub->ModeUpdate(PlayerManager::GameModes::Action);
}

PECK_COMPONENT(HeadCollision) {
  type.Field("blackedOut", &HeadCollision::blackedOut)
      .Field("fade", &HeadCollision::fade)
      .Field("playerMode", &HeadCollision::playerMode);
}

}  // namespace peck
