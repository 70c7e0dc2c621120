#pragma once
// Stand-ins for the player's neighbours that the game does not build yet (the head-locked display with its
// power-up logos), registered under the names the action modes reach them by, so
// that those calls can be watched. Each records what it was asked.

#include <string>

#include "platform/Component.h"
#include "platform/Registry.h"

namespace peck::testing {

struct StandInLogo : Component {
  std::string states;  // "1" / "0" per SetState call
  void SetState(bool active) { states += active ? '1' : '0'; }
};

struct StandInUI : Component {
  Ref<StandInLogo> punchLogo, kickLogo;
  std::string calls;  // "S" StartAnimeSpeed, "s" StopAnimeSpeed
  void StartAnimeSpeed() { calls += 'S'; }
  void StopAnimeSpeed() { calls += 's'; }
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
    if (free("PlayerUI"))
      TypeBuilder<StandInUI>(EnsureType<StandInUI>("PlayerUI"))
          .Field("punchLogo", &StandInUI::punchLogo)
          .Field("kickLogo", &StandInUI::kickLogo)
          .Operation("StartAnimeSpeed", &StandInUI::StartAnimeSpeed)
          .Operation("StopAnimeSpeed", &StandInUI::StopAnimeSpeed);
    return names;
  }();
  return taken;
}

}  // namespace peck::testing
