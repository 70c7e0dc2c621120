/*
 * Forwards typed reads and writes to the preference store, which holds all the data, so the
 * instance itself carries no state. Bools share the int entries: after saveBool(key, true),
 * loadInt(key, 0) gives 1.
 */
#include "flow/SaveManager.h"

#include "platform/scene/Preferences.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace peck {

SaveManager* SaveManager::Instance() { return InstanceOf<SaveManager>(); }

void SaveManager::OnCreate() {
  SaveManager* existing = Instance();
  // A later copy leaves before SetInstanceOf, so Instance() keeps returning the first one.
  if (existing && existing != this) {
    SceneObject::Destroy(&sceneObject());
    return;
  }
  SetInstanceOf(this);
  sceneObject().MarkPersistent();
}

void SaveManager::saveInt(std::string_view registerKey, int toSave) { Preferences::Store().SetInt(registerKey, toSave); }

void SaveManager::saveBool(std::string_view registerKey, bool toSave) {
  Preferences::Store().SetInt(registerKey, toSave ? 1 : 0);
}

void SaveManager::saveFloat(std::string_view registerKey, float toSave) {
  Preferences::Store().SetFloat(registerKey, toSave);
}

void SaveManager::save() { Preferences::Store().Save(); }

int SaveManager::loadInt(std::string_view registerKey, int defaultValue) {
  return Preferences::Store().GetInt(registerKey, defaultValue);
}

bool SaveManager::loadBool(std::string_view registerKey, bool defaultValue) {
  // The default goes through the same test as a stored value: true becomes 1 and passes, false
  // becomes 0 and fails. A stored 2 reads as false.
  return Preferences::Store().GetInt(registerKey, defaultValue ? 1 : 0) == 1;
}

std::string SaveManager::loadString(std::string_view registerKey, std::string_view defaultValue) {
  return Preferences::Store().GetString(registerKey, defaultValue);
}

PECK_COMPONENT(SaveManager) {}

}  // namespace peck
