#pragma once
// The save store: the game's scores and flags, written to and read from the run's preference store.

#include <string>
#include <string_view>

#include "platform/Component.h"

namespace peck {

/// A thin run-long singleton over the preference store. The first instance persists across scene
/// loads; any later copy destroys its own scene object. The store operations need no instance state,
/// so they are static and work before the set-up scene has made the instance (callers may still write
/// `SaveManager::Instance()->loadInt(...)`).
class SaveManager : public Component {
 public:
  /// The live save store, or nullptr.
  static SaveManager* Instance();

  /// Stores the int `toSave` under the key `registerKey`.
  static void saveInt(std::string_view registerKey, int toSave);
  /// Stores 1 for true and 0 for false, as an int.
  static void saveBool(std::string_view registerKey, bool toSave);
  /// Stores the float `toSave`.
  static void saveFloat(std::string_view registerKey, float toSave);
  /// Asks the preference store to write to storage now (it also writes through on every change).
  static void save();
  /// The stored int, or `defaultValue` when absent.
  static int loadInt(std::string_view registerKey, int defaultValue);
  /// True only when the stored int is exactly 1; an absent key reads as the default.
  static bool loadBool(std::string_view registerKey, bool defaultValue);
  /// The stored string, or `defaultValue` when absent.
  static std::string loadString(std::string_view registerKey, std::string_view defaultValue);

  void OnCreate() override;
};

}  // namespace peck
