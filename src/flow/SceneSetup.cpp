/*
 * Prepares the player for a new scene through the hub, which leads to both the position and the
 * music. Creation only registers the instance; placement and music wait for the first frame.
 */
#include "flow/SceneSetup.h"

#include "audio/PlayerMusic.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "player/PlayerManager.h"

namespace peck {

SceneSetup* SceneSetup::Instance() { return InstanceOf<SceneSetup>(); }

void SceneSetup::CallLoaded() { sceneLoaded.Invoke(); }

void SceneSetup::OnCreate() { SetInstanceOf<SceneSetup>(this); }

void SceneSetup::OnFirstFrame() {
  PlayerManager* hub = PlayerManager::Instance();
  // Without a hub there is neither a player to place nor a music player to start.
  if (!hub) return;
  // A scene without a spawn point leaves the player where it stands, and its music still starts.
  if (SceneObject* spawn = playerSpawn.Get())
    hub->ForcePosition(spawn->transform().Position(), spawn->transform().Rotation());
  if (PlayerMusic* music = hub->music.Get()) music->PlayNext(sceneMusicId, 1);
}

PECK_COMPONENT(SceneSetup) {
  type.Field("sceneLoaded", &SceneSetup::sceneLoaded)
      .Field("playerOut", &SceneSetup::playerOut)
      .Field("playerIn", &SceneSetup::playerIn)
      .Field("set", &SceneSetup::set)
      .Field("playerSpawn", &SceneSetup::playerSpawn)
      .Field("sceneMusicId", &SceneSetup::sceneMusicId)
      .Operation("CallLoaded", &SceneSetup::CallLoaded);
}

}  // namespace peck
