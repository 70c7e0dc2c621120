#pragma once
// Stand-ins for the player's neighbours (locomotion, body animations, head pitch lock, display, sounds,
// pitch effects), registered under the neighbours' names while the game has no such type, so that the
// action modes' calls by name can be watched. Each records what it was asked.

#include <string>

#include "platform/Component.h"
#include "platform/Registry.h"

namespace peck::testing {

struct StandInMovement : Component {
  float turboTime = 0.25f;
  bool turboActive = false, isInvincible = false, dead = true, isHover = true, isPlatform = true, isJumping = true,
       isDeflection = true, isSliding = true, isMomentum = true, isForward = true, motionActive = false;
  int steps = 0, flashes = 0, turbos = 0, stops = 0;
  void CallMoveForward() { ++steps; }
  void CallInvincibleFlash() { ++flashes; }
  void CallTurbo() { ++turbos; }
  void StopMoving() { ++stops; }
};

struct StandInAnimations : Component {
  int walks = 0;
  void CallWalk() { ++walks; }
};

struct StandInOrientation : Component {
  bool pitchLock = false;
};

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

struct StandInSound : Component {
  std::string played;  // indexes, comma-separated
  void PlaySimple(int index) { played += std::to_string(index) + ","; }
};

struct StandInPitch : Component {
  int repitches = 0;
  void DoRepitch() { ++repitches; }
};

/// Registers the stand-ins whose names the game does not register itself; true when all of them are in
/// use (tests that watch them skip otherwise).
inline bool RegisterStandIns() {
  static const bool all = [] {
    bool ok = true;
    auto named = [&](const char* name) {
      const bool free = Registry::Get().Find(name) == nullptr;
      ok = ok && free;
      return free;
    };
    if (named("PlayerMovement")) {
      TypeBuilder<StandInMovement> b(EnsureType<StandInMovement>("PlayerMovement"));
      b.Field("turboTime", &StandInMovement::turboTime)
          .Field("turboActive", &StandInMovement::turboActive)
          .Field("isInvincible", &StandInMovement::isInvincible);
      for (auto [n, m] : {std::pair{"dead", &StandInMovement::dead}, {"isHover", &StandInMovement::isHover},
                          {"isPlatform", &StandInMovement::isPlatform}, {"isJumping", &StandInMovement::isJumping},
                          {"isDeflection", &StandInMovement::isDeflection}, {"isSliding", &StandInMovement::isSliding},
                          {"isMomentum", &StandInMovement::isMomentum}, {"isForward", &StandInMovement::isForward},
                          {"motionActive", &StandInMovement::motionActive}})
        b.Field(n, m);
      b.Operation("CallMoveForward", &StandInMovement::CallMoveForward)
          .Operation("CallInvincibleFlash", &StandInMovement::CallInvincibleFlash)
          .Operation("CallTurbo", &StandInMovement::CallTurbo)
          .Operation("StopMoving", &StandInMovement::StopMoving);
    }
    if (named("PlayerAnimations"))
      TypeBuilder<StandInAnimations>(EnsureType<StandInAnimations>("PlayerAnimations"))
          .Operation("CallWalk", &StandInAnimations::CallWalk);
    if (named("OrientationManager"))
      TypeBuilder<StandInOrientation>(EnsureType<StandInOrientation>("OrientationManager"))
          .Field("pitchLock", &StandInOrientation::pitchLock);
    if (named("UI_Scaler"))
      TypeBuilder<StandInLogo>(EnsureType<StandInLogo>("UI_Scaler")).Operation("SetState", &StandInLogo::SetState);
    if (named("PlayerUI"))
      TypeBuilder<StandInUI>(EnsureType<StandInUI>("PlayerUI"))
          .Field("punchLogo", &StandInUI::punchLogo)
          .Field("kickLogo", &StandInUI::kickLogo)
          .Operation("StartAnimeSpeed", &StandInUI::StartAnimeSpeed)
          .Operation("StopAnimeSpeed", &StandInUI::StopAnimeSpeed);
    if (named("SoundManager"))
      TypeBuilder<StandInSound>(EnsureType<StandInSound>("SoundManager"))
          .Operation("PlaySimple", &StandInSound::PlaySimple);
    if (named("PitchBend"))
      TypeBuilder<StandInPitch>(EnsureType<StandInPitch>("PitchBend")).Operation("DoRepitch", &StandInPitch::DoRepitch);
    return ok;
  }();
  return all;
}

}  // namespace peck::testing
