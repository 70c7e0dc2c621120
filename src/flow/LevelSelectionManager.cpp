#include "flow/LevelSelectionManager.h"

#include <string>

#include "flow/SaveManager.h"
#include "platform/Registry.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/rendering/Camera.h"
#include "player/PlayerAnimations.h"
#include "player/PlayerManager.h"

namespace peck {

void LevelSelectionManager::Level::Describe(RecordBuilder<Level>& record) {
  record.Field("score", &Level::score)
      .Field("latest", &Level::latest)
      .Field("scene", &Level::scene)
      .Field("saveRegister", &Level::saveRegister)
      .Field("unlocked", &Level::unlocked)
      .Field("lockTarget", &Level::lockTarget)
      .Field("lockTargetScore", &Level::lockTargetScore);
}

namespace {

// Skipped without a hub (a menu run on its own) or without body animations.
void ShowPlayerBody() {
  PlayerManager* hub = PlayerManager::Instance();
  if (PlayerAnimations* anim = hub ? hub->anim.Get() : nullptr) anim->SetActive(true);
}

}  // namespace

void LevelSelectionManager::Level::DoUpdate(const std::vector<Level>& db) {
  if (lockTarget == -1) {
    unlocked = true;
  } else {
    // A lock target outside the list is bad scene data: the entry stays locked rather than reading
    // past the list.
    const bool known = lockTarget >= 0 && static_cast<std::size_t>(lockTarget) < db.size();
    if (!known)
      Debug::LogError("LEVEL " + saveRegister + " HAS NO LOCK TARGET " + std::to_string(lockTarget) + " IN " +
                      std::to_string(db.size()) + " LEVELS");
    unlocked = known && db[static_cast<std::size_t>(lockTarget)].score >= lockTargetScore;
    if (!unlocked) {
      score = 0;
      latest = false;
      return;
    }
  }
  score = SaveManager::loadInt(saveRegister, 0);
  latest = SaveManager::loadBool(saveRegister + "new", false);
}

void LevelSelectionManager::Level::SetRead() { SaveManager::saveBool(saveRegister + "new", false); }

LevelSelectionManager* LevelSelectionManager::Instance() { return InstanceOf<LevelSelectionManager>(); }

void LevelSelectionManager::OnCreate() {
  SetInstanceOf(this);
  // In list order: an entry's lock reads its target as already refreshed when the target comes first.
  for (Level& level : levels) level.DoUpdate(levels);
  SceneObject* rotator = sceneRotator.Get();
  // The running main camera, not merely an object carrying its tag.
  Camera* camera = Camera::Main();
  if (rotator && camera) rotator->transform().SetEulerAngles({0, camera->transform().EulerAngles().y, 0});
}

void LevelSelectionManager::OnActivate() { ShowPlayerBody(); }

void LevelSelectionManager::CallLoaded() {
  // A scene run without the player rig (a menu test) has no hub: nothing to switch.
  if (PlayerManager* hub = PlayerManager::Instance()) hub->ModeUpdate(PlayerManager::GameModes::Selection);
}

PECK_COMPONENT(LevelSelectionManager) {
  RegisterGameScenes();
  type.Field("sceneRotator", &LevelSelectionManager::sceneRotator)
      .Field("levels", &LevelSelectionManager::levels)
      .Operation("CallLoaded", &LevelSelectionManager::CallLoaded);
}

}  // namespace peck
