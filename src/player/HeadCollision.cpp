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
  if (!IsWall(other)) return;
  ++wallsInside_;
  if (blackedOut) return;
  kFader.Call(fade.Get(), "FadeIn");
  blackedOut = true;
  if (PlayerMode* modes = playerMode.Get()) modes->UpdateState(PlayerMode::PlayerState::Locked, false);
  if (PlayerManager* hub = PlayerManager::Instance()) hub->ModeUpdate(PlayerManager::GameModes::Locked);
}

void HeadCollision::OnTriggerExit(Collider& other) {
  // Leaving some other volume, or one of two overlapping walls, must not give the view back while the
  // head is still inside a wall.
  if (!IsWall(other)) return;
  if (wallsInside_ > 0) --wallsInside_;
  if (!blackedOut || wallsInside_ > 0) return;
  kFader.Call(fade.Get(), "FadeOut");
  blackedOut = false;
  if (PlayerMode* modes = playerMode.Get()) modes->UpdateState(PlayerMode::PlayerState::Walk, false);
  if (PlayerManager* hub = PlayerManager::Instance()) hub->ModeUpdate(PlayerManager::GameModes::Action);
}

void HeadCollision::OnDeactivate() {
  // Switched off, the guard hears no exits from the walls it is inside; a stale count would keep the view
  // black through every later wall. Back on inside a wall, the physics reports that wall as entered anew.
  wallsInside_ = 0;
}

PECK_COMPONENT(HeadCollision) {
  type.Field("blackedOut", &HeadCollision::blackedOut)
      .Field("fade", &HeadCollision::fade)
      .Field("playerMode", &HeadCollision::playerMode);
}

}  // namespace peck
