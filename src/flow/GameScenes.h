#pragma once
// The game's scenes, by their index in the build's scene list.

namespace peck {

/// A scene of the build; the value is its build index. The scene loader exposes it as
/// `LoadingManager::GameScenes`; scene data writes the value names.
enum class GameScenes {
  Splash = 0,
  Setup = 1,
  Title = 2,
  LevelSelection = 3,
  Level01 = 4,
  Level02 = 5,
  Level03 = 6,
  Level04 = 7,
  Level05 = 8,
};

/// Registers the value names for scene data (safe to call more than once).
void RegisterGameScenes();

}  // namespace peck
