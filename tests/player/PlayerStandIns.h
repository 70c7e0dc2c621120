#pragma once
// Stand-ins for the player's neighbours that the game does not build yet (the pitch effects, the scene set-up
// and the final-exit button), registered under the names the game reaches them by, so that those calls can
// be watched. Each records what it was asked.

#include <string>

#include "flow/GameScenes.h"
#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace peck::testing {

struct StandInSceneSetup : Component {
  Ref<SceneObject> playerSpawn;
  void OnCreate() override { SetInstanceOf(this); }
};

struct StandInSuperExit : Component {
  GameScenes scene = GameScenes::LevelSelection;
};

struct StandInPitch : Component {
  int repitches = 0;
  void DoRepitch() { ++repitches; }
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
    if (free("SceneSetup"))
      TypeBuilder<StandInSceneSetup>(EnsureType<StandInSceneSetup>("SceneSetup"))
          .Field("playerSpawn", &StandInSceneSetup::playerSpawn);
    if (free("UI_SuperExitMatch")) {
      RegisterGameScenes();
      TypeBuilder<StandInSuperExit>(EnsureType<StandInSuperExit>("UI_SuperExitMatch"))
          .Field("scene", &StandInSuperExit::scene);
    }
    if (free("PitchBend"))
      TypeBuilder<StandInPitch>(EnsureType<StandInPitch>("PitchBend")).Operation("DoRepitch", &StandInPitch::DoRepitch);
    return names;
  }();
  return taken;
}

}  // namespace peck::testing
