#pragma once
// Stand-ins for the player's neighbours that the game does not build yet (the head-locked display with its
// power-up logos, counters and score bar, the pitch effects, the scene set-up and the final-exit button),
// registered under the names the game reaches them by, so that those calls can be watched. Each records what
// it was asked.

#include <string>

#include "flow/GameScenes.h"
#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace peck::testing {

struct StandInLogo : Component {
  std::string states;  // "1" / "0" per SetState call
  void SetState(bool active) { states += active ? '1' : '0'; }
};

struct StandInCounter : Component {
  int bumps = 0;
  void Bump() { ++bumps; }
};

struct StandInBar : Component {
  float maxIn = 0;
  float value = -1;
  void SetValue(float v) { value = v; }
};

struct StandInUI : Component {
  Ref<StandInLogo> punchLogo, kickLogo;
  Ref<StandInCounter> timer, points;
  Ref<StandInBar> bar;
  Ref<SceneObject> uiRotator, cam;
  // "S" StartAnimeSpeed, "s" StopAnimeSpeed, "I" StartInGame, "F" FlashOnly, "R" Record, "L" LevelUnlocked,
  // "T"/"t" StopInGame(true/false), "A"/"a" ScaleRadar(true/false)
  std::string calls;
  void StartAnimeSpeed() { calls += 'S'; }
  void StopAnimeSpeed() { calls += 's'; }
  void StartInGame() { calls += 'I'; }
  void FlashOnly() { calls += 'F'; }
  void Record() { calls += 'R'; }
  void LevelUnlocked() { calls += 'L'; }
  void StopInGame(bool direction) { calls += direction ? 'T' : 't'; }
  void ScaleRadar(bool direction) { calls += direction ? 'A' : 'a'; }
};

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
    if (free("UI_Scaler"))
      TypeBuilder<StandInLogo>(EnsureType<StandInLogo>("UI_Scaler")).Operation("SetState", &StandInLogo::SetState);
    if (free("UI_MeshNumbers"))
      TypeBuilder<StandInCounter>(EnsureType<StandInCounter>("UI_MeshNumbers")).Operation("Bump", &StandInCounter::Bump);
    if (free("UI_FillBar"))
      TypeBuilder<StandInBar>(EnsureType<StandInBar>("UI_FillBar"))
          .Field("maxIn", &StandInBar::maxIn)
          .Operation("SetValue", &StandInBar::SetValue);
    if (free("PlayerUI"))
      TypeBuilder<StandInUI>(EnsureType<StandInUI>("PlayerUI"))
          .Field("punchLogo", &StandInUI::punchLogo)
          .Field("kickLogo", &StandInUI::kickLogo)
          .Field("timer", &StandInUI::timer)
          .Field("points", &StandInUI::points)
          .Field("bar", &StandInUI::bar)
          .Field("uiRotator", &StandInUI::uiRotator)
          .Field("cam", &StandInUI::cam)
          .Operation("StartAnimeSpeed", &StandInUI::StartAnimeSpeed)
          .Operation("StopAnimeSpeed", &StandInUI::StopAnimeSpeed)
          .Operation("StartInGame", &StandInUI::StartInGame)
          .Operation("FlashOnly", &StandInUI::FlashOnly)
          .Operation("Record", &StandInUI::Record)
          .Operation("LevelUnlocked", &StandInUI::LevelUnlocked)
          .Operation("StopInGame", &StandInUI::StopInGame)
          .Operation("ScaleRadar", &StandInUI::ScaleRadar);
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
