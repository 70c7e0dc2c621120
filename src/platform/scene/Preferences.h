#pragma once
// The run's preference store, reachable from game code: `Preferences::Store().SetInt("Level01", 120)`.

#include <filesystem>
#include <memory>

#include "platform/PreferenceStore.h"
#include "platform/World.h"

namespace peck {

/// Holds one preference store per world (one per run), opened on first use from the file the runner chose.
class Preferences : public WorldService {
 public:
  explicit Preferences(World& world);
  /// The current world's store.
  static PreferenceStore& Store();
  /// File that stores opened afterwards use (the runner's --prefs); default PreferenceStore::DefaultFile().
  static void SetDefaultFile(std::filesystem::path file);
  static std::filesystem::path DefaultFile();

  /// Opens (or reopens) this world's store on `file`.
  void Open(std::filesystem::path file);
  PreferenceStore& store();

 private:
  std::unique_ptr<PreferenceStore> store_;
};

}  // namespace peck
