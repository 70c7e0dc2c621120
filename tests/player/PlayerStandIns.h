#pragma once
// A stand-in for a neighbour that the game does not build yet (the final-exit button), registered under the
// name the game reaches it by, so that what is read from it can be set.

#include <string>

#include "flow/GameScenes.h"
#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace peck::testing {

struct StandInSuperExit : Component {
  GameScenes scene = GameScenes::LevelSelection;
};

/// Registers the stand-ins; returns the names the game registers itself already (empty when every
/// stand-in is in use). A name taken by the game means its real type exists: the tests that watch that
/// stand-in are to be moved onto the real type, so the fixture fails instead of skipping.
inline const std::string& RegisterStandIns() {
  static const std::string taken = [] {
    std::string names;
    auto free = [&](const char* name) {
      if (Registry::Get().Find(name) == nullptr) return true;
      names += names.empty() ? name : std::string(", ") + name;
      return false;
    };
    if (free("UI_SuperExitMatch")) {
      RegisterGameScenes();
      TypeBuilder<StandInSuperExit>(EnsureType<StandInSuperExit>("UI_SuperExitMatch"))
          .Field("scene", &StandInSuperExit::scene);
    }
    return names;
  }();
  return taken;
}

}  // namespace peck::testing
