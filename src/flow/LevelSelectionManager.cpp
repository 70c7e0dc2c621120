#include "flow/LevelSelectionManager.h"

#include <string>

#include "flow/SaveManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace peck {

PECK_COMPONENT(LevelSelectionManager) {
  RegisterGameScenes();
  type.Field("sceneRotator", &LevelSelectionManager::sceneRotator)
      .Field("levels", &LevelSelectionManager::levels)
      .Operation("CallLoaded", &LevelSelectionManager::CallLoaded);
}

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

// The player hub and the body animations belong to the player subsystem. They are reached through
// their registered names and operations, so this menu needs none of that subsystem's headers, and a
// scene without a player (a menu test) simply skips the calls.
const char* const kSelectionMode = "Selection";

Component* PlayerManagerInstance(const ComponentType*& type) {
  type = Registry::Get().Find("PlayerManager");
  World* world = World::CurrentOrNull();
  return type && world ? world->Singleton(type->cppType) : nullptr;
}

Component* FindInTree(SceneObject& object, const ComponentType& type) {
  if (Component* found = object.GetComponent(type)) return found;
  for (Transform* child : object.transform().Children())
    if (Component* found = FindInTree(child->sceneObject(), type)) return found;
  return nullptr;
}

void PlayerModeUpdateSelection() {
  const ComponentType* type = nullptr;
  Component* playerManager = PlayerManagerInstance(type);
  if (!playerManager) return;
  const OperationInfo* op = type->FindOperation("ModeUpdate");
  if (!op || op->argument != ArgKind::Enum || !op->enumInfo) return;
  const auto* mode = op->enumInfo->Find(kSelectionMode);
  if (!mode) return;
  op->invoke(*playerManager, HookArgument::Enum(mode->second));
}

void ShowPlayerBody() {
  const ComponentType* hubType = nullptr;
  Component* playerManager = PlayerManagerInstance(hubType);
  const ComponentType* animType = Registry::Get().Find("PlayerAnimations");
  if (!playerManager || !animType) return;
  const OperationInfo* op = animType->FindOperation("SetActive");
  if (!op || op->argument != ArgKind::Bool) return;
  if (Component* anim = FindInTree(playerManager->sceneObject().Root(), *animType))
    op->invoke(*anim, HookArgument::Bool(true));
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
  SceneObject* camera = World::Current().FindWithTag("MainCamera");
  if (rotator && camera) rotator->transform().SetEulerAngles({0, camera->transform().EulerAngles().y, 0});
}

void LevelSelectionManager::OnActivate() { ShowPlayerBody(); }

void LevelSelectionManager::CallLoaded() { PlayerModeUpdateSelection(); }

}  // namespace peck
