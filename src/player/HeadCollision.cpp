#include "player/HeadCollision.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/physics/Collider.h"
#include "player/NeighbourLink.h"
#include "player/PlayerManager.h"
#include "player/PlayerMode.h"

namespace peck {

namespace {
constexpr NeighbourLink kFader{"UI_PlayerFader"};
}

bool HeadCollision::IsWall(const Collider& other) const {
  const int walls = sceneObject().world().LayerIndex("Walls");
  return walls >= 0 && other.sceneObject().Layer() == walls;
}

void HeadCollision::OnTriggerEnter(Collider& other) {
  if (!IsWall(other) || blackedOut) return;
  kFader.Call(fade.Get(), "FadeIn");
  blackedOut = true;
  if (PlayerMode* modes = playerMode.Get()) modes->UpdateState(PlayerMode::PlayerState::Locked, false);
  if (PlayerManager* hub = PlayerManager::Instance()) hub->ModeUpdate(PlayerManager::GameModes::Locked);
}

void HeadCollision::OnTriggerExit(Collider& /*other*/) {
  // Any exit ends the black-out, whatever volume it was: the view is never held black by bookkeeping
  // that a switched-off guard could have missed.
  if (!blackedOut) return;
  kFader.Call(fade.Get(), "FadeOut");
  blackedOut = false;
  if (PlayerMode* modes = playerMode.Get()) modes->UpdateState(PlayerMode::PlayerState::Walk, false);
  if (PlayerManager* hub = PlayerManager::Instance()) hub->ModeUpdate(PlayerManager::GameModes::Action);
}

PECK_COMPONENT(HeadCollision) {
  type.Field("blackedOut", &HeadCollision::blackedOut)
      .Field("fade", &HeadCollision::fade)
      .Field("playerMode", &HeadCollision::playerMode);
}

}  // namespace peck
