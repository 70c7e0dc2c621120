/*
 * Gives each world a lazily opened preference store, while the chosen default file is shared by
 * the whole process.
 */
#include "platform/scene/Preferences.h"

#include <optional>

namespace peck {

namespace {
std::optional<std::filesystem::path>& ChosenFile() {
  static std::optional<std::filesystem::path> file;
  return file;
}
}  // namespace

Preferences::Preferences(World&) {}

PreferenceStore& Preferences::Store() { return World::Current().Service<Preferences>().store(); }

void Preferences::SetDefaultFile(std::filesystem::path file) { ChosenFile() = std::move(file); }

std::filesystem::path Preferences::DefaultFile() {
  return ChosenFile() ? *ChosenFile() : PreferenceStore::DefaultFile();
}

// Replacing the store destroys the previous one, so references obtained earlier from store() or
// Store() become invalid.
void Preferences::Open(std::filesystem::path file) { store_ = std::make_unique<PreferenceStore>(std::move(file)); }

PreferenceStore& Preferences::store() {
  if (!store_) Open(DefaultFile());
  return *store_;
}

}  // namespace peck
