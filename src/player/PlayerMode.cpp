/*
 * Decides what a peck does in the current action state and runs the timed actions: turbo, hammer
 * and freeze. Pecks enter through CallPeck and CallPeckHard and end as a filled RayHit record
 * whose Hit hook is invoked, or as a step in PlayerMovement. UpdateState is the one place that
 * changes the state; it stops the running routines and undoes what they had switched on. The turbo
 * and hammer routines finish by calling it to return to Walk.
 */
#include "player/PlayerMode.h"

#include <algorithm>

#include "audio/PitchBend.h"
#include "audio/SoundManager.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "player/OrientationManager.h"
#include "player/PlayerAnimations.h"
#include "player/PlayerManager.h"
#include "player/PlayerMovement.h"
#include "player/RayCaster.h"
#include "player/RayHit.h"
#include "ui/PlayerUI.h"
#include "ui/UI_Scaler.h"

namespace peck {

namespace {

// Sound indices handed to the hub's SoundManager.
constexpr int kTurboSound = 7;
constexpr int kHammerSound = 8;
}  // namespace

PlayerMode::PlayerMode() {
  // Up to 32 entries fit before either list has to allocate again.
  hammerHits_.reserve(32);
  turboTargets_.reserve(32);
}

// ---- Pecks ----

void PlayerMode::CallPeck() {
  switch (state) {
    case PlayerState::Walk:
      WalkAction();
      break;
    case PlayerState::Turbo:
      // Pecks during a run do nothing; turboOn is cleared when the run ends.
      if (!turboOn) StartRoutine(TurboLoop());
      break;
    case PlayerState::Hammer:
      // OrientationManager writes hammerReady while the head looks down. Until it is true a peck
      // acts as an ordinary one and the hammer power-up stays held.
      if (hammerReady) StartRoutine(HammerAction());
      else WalkAction();
      break;
    case PlayerState::Selection:  // menus answer only hard pecks
    case PlayerState::Locked:
      break;
  }
}

void PlayerMode::CallPeckHard() {
  if (state == PlayerState::Selection) SelectionAction();
}

RayHit* PlayerMode::FocusRayHit() const {
  RayCaster* caster = rayCaster.Get();
  if (!caster || !caster->hasTarget) return nullptr;
  // The focus may have been destroyed since the sweep; a target without a hit record is skipped.
  Collider* collider = caster->castInfo.collider.Get();
  return collider ? collider->sceneObject().GetComponent<RayHit>() : nullptr;
}

void PlayerMode::WalkAction() {
  PlayerManager* hub = PlayerManager::Instance();
  if (PlayerAnimations* anim = hub ? hub->anim.Get() : nullptr) anim->CallWalk();
  RayCaster* caster = rayCaster.Get();
  if (caster && caster->hasTarget) {
    // A target without a RayHit takes no damage, yet the peck still ends here: anything in focus
    // prevents the step.
    if (RayHit* target = FocusRayHit()) Hit(*target, true, normalDamage, true, true);
    if (PlayerMovement* move = hub ? hub->move.Get() : nullptr) move->CallInvincibleFlash();
    return;
  }
  const OrientationManager* lock = orient.Get();
  // The pitch lock holds back only the step; the walk animation and hits on a target come before
  // this test.
  if (lock && lock->pitchLock) return;
  if (PlayerMovement* move = hub ? hub->move.Get() : nullptr) move->CallMoveForward();
}

void PlayerMode::SelectionAction() {
  PlayerManager* hub = PlayerManager::Instance();
  if (PlayerAnimations* anim = hub ? hub->anim.Get() : nullptr) anim->CallWalk();
  // Unlike WalkAction, a menu peck neither steps nor starts the invincible flash.
  if (RayHit* target = FocusRayHit()) Hit(*target, true, normalDamage, true, true);
}

void PlayerMode::Hit(RayHit& collray, bool force, int damage, bool pick, bool attack) {
  // The record has to be filled before the hook fires, because listeners such as PlayerHit read
  // it. rayCaster is used without a test, so callers must have found a caster first.
  collray.SetRayHit(&sceneObject(), rayCaster->castInfo, playerStrenght, attack, force, damage, pick);
  collray.Hit.Invoke();
}

// ---- States ----

PlayerUI* PlayerMode::Display() const {
  PlayerManager* hub = playerManager.Get();
  return hub ? hub->ui.Get() : nullptr;
}

void PlayerMode::SetPowerUpLogo(bool kickLogo, bool active) {
  if (PlayerUI* ui = Display()) ui->SetPowerUp(kickLogo ? ui->kickLogo.Get() : ui->punchLogo.Get(), active);
}

PlayerMovement* PlayerMode::Movement() const {
  PlayerManager* hub = playerManager.Get();
  return hub ? hub->move.Get() : nullptr;
}

void PlayerMode::PlaySound(int index) const {
  PlayerManager* hub = playerManager.Get();
  if (SoundManager* sound = hub ? hub->sound.Get() : nullptr) sound->Play(index, 0);
}

void PlayerMode::UpdateState(PlayerState s, bool force) {
  if (s == state && !force) return;
  // This can stop TurboLoop, HammerAction or SlowMo at a wait, before their own closing lines run.
  // The resets below therefore do that work, starting with the time scale, which a stopped freeze
  // would leave at 0.
  StopAllRoutines();
  Time::SetTimeScale(1);
  slowmo = false;
  if (kick) {
    SetPowerUpLogo(true, false);
    kick = false;
  }
  if (punch) {
    // Clearing the flag makes PlayerMovement::Turbo end at its next check.
    if (PlayerMovement* move = Movement()) move->turboActive = false;
    SetPowerUpLogo(false, false);
    punch = false;
    // turboOn is false if the power-up was held but not used, or if TurboLoop has already stopped
    // the speed effect itself.
    if (turboOn) {
      if (PlayerUI* ui = Display()) ui->StopAnimeSpeed();
      turboOn = false;
    }
  }
  if (s == PlayerState::Turbo) {
    punch = true;
    SetPowerUpLogo(false, true);
  } else if (s == PlayerState::Hammer) {
    kick = true;
    SetPowerUpLogo(true, true);
  }
  state = s;
}

// ---- Power-ups ----

Task PlayerMode::TurboLoop() {
  // Neighbours are looked up again after every wait: any of them may be gone by then.
  turboOn = true;
  // The flag has to be set before CallTurbo: PlayerMovement::Turbo ends at once when it finds it
  // false.
  if (PlayerMovement* move = Movement()) move->turboActive = true;
  PlaySound(kTurboSound);
  if (PlayerMovement* move = Movement()) {
    move->CallTurbo();
    move->isInvincible = true;
  }
  if (PlayerUI* ui = Display()) ui->StartAnimeSpeed();
  float t = 0;
  while (true) {
    PlayerMovement* move = Movement();
    // The run uses the same turboTime and scaled clock as the dash in PlayerMovement, so a freeze
    // holds both. A turboTime of 0 ends the loop before any sweep.
    if (!move || t >= move->turboTime) break;
    if (RayCaster* caster = rayCaster.Get()) {
      // Earlier hits are not remembered, so a target that stays in the sweep is struck again on
      // each frame.
      caster->AreaCast();
      // A hit's reaction may run another area sweep; walk a copy of this sweep's list.
      turboTargets_.assign(caster->areaColliderList.begin(), caster->areaColliderList.end());
      for (const Ref<SceneObject>& target : turboTargets_)
        if (RayHit* rayHit = target ? target->GetComponent<RayHit>() : nullptr)
          Hit(*rayHit, true, powerDamage, false, true);
    }
    co_await NextFrame{};
    t += Time::DeltaTime();
  }
  if (PlayerUI* ui = Display()) ui->StopAnimeSpeed();
  if (PlayerMovement* move = Movement()) move->isInvincible = false;
  // Cleared before UpdateState, which would otherwise stop the speed effect a second time.
  turboOn = false;
  // UpdateState stops this component's routines, this one included, so nothing may follow the
  // call.
  UpdateState(PlayerState::Walk, false);
}

Task PlayerMode::HammerAction() {
  if (SceneObject* wave = hammerWave.Get()) wave->SetActive(true);
  const Vector3 center = transform().Position();
  hammerHits_.clear();
  // A zero reach strikes nothing (and the relative distance would divide by zero).
  if (hammerRadius > 0) Physics::OverlapSphere(center, hammerRadius, hammerHits_, hitMask, QueryTriggerInteraction::Ignore);
  for (Collider* collider : hammerHits_) {
    SceneObject& object = collider->sceneObject();
    const Vector3 position = object.transform().Position();
    // A collider can touch the sphere while its object's origin lies outside; the limit keeps the
    // relative distance at 1 or below.
    const float d = std::min(Vector3::Distance(center, position), hammerRadius);
    // With radius 4 and d 1 the curve is read at 0.25. If it returns 0.8, the default strength 10
    // and factor 10 give 80.
    const float strength = hammerDecay.Evaluate(1 - (hammerRadius - d) / hammerRadius) * playerStrenght * hammerFactor;
    if (strength <= 0) continue;
    RayHit* rayHit = object.GetComponent<RayHit>();
    if (!rayHit) continue;
    // No ray was cast, so the hit is built by hand; its normal points from the player to the
    // struck object.
    RaycastHit info{};
    info.normal = (position - center).Normalized();
    info.point = position;
    rayHit->SetRayHit(&sceneObject(), info, strength, false, true, powerDamage, false);
    rayHit->Hit.Invoke();
  }
  PlaySound(kHammerSound);
  co_await NextFrame{};
  // The state stays Hammer until the frame after the blow; this change then removes the logo.
  UpdateState(PlayerState::Walk, false);
}

// ---- Freeze ----

void PlayerMode::DoSlowMo() {
  if (!slowmo) StartRoutine(SlowMo());
}

Task PlayerMode::SlowMo() {
  slowmo = true;
  Debug::Log("P L A Y E R : slowmo");
  if (PlayerManager* hub = PlayerManager::Instance())
    if (PitchBend* bend = hub->pitch.Get()) bend->DoRepitch();
  float t = slowmoTime;
  // At scale 0 the scaled frame time is 0: the turbo timer stands still and PlayerMovement::Jump
  // goes on waiting.
  Time::SetTimeScale(0);
  while (t > 0) {
    // Only unscaled time still advances here. With slowmoTime 0.1 and frames of 0.016 s, t falls
    // below zero on the seventh pass.
    t -= Time::UnscaledDeltaTime();
    co_await NextFrame{};
  }
  Time::SetTimeScale(1);
  slowmo = false;
}

// Scene data can call the three operations below; UpdateState is not registered and is reached
// from code only.
PECK_COMPONENT(PlayerMode) {
  RegisterEnum<PlayerMode::PlayerState>("PlayerMode.PlayerState", {{"Walk", PlayerMode::PlayerState::Walk},
                                                                   {"Selection", PlayerMode::PlayerState::Selection},
                                                                   {"Turbo", PlayerMode::PlayerState::Turbo},
                                                                   {"Hammer", PlayerMode::PlayerState::Hammer},
                                                                   {"Locked", PlayerMode::PlayerState::Locked}});
  type.Field("state", &PlayerMode::state)
      .Field("rayCaster", &PlayerMode::rayCaster)
      .Field("playerManager", &PlayerMode::playerManager)
      .Field("orient", &PlayerMode::orient)
      .Field("hammerWave", &PlayerMode::hammerWave)
      .Field("playerStrenght", &PlayerMode::playerStrenght)
      .Field("normalDamage", &PlayerMode::normalDamage)
      .Field("slowmoTime", &PlayerMode::slowmoTime)
      .Field("powerDamage", &PlayerMode::powerDamage)
      .Field("hammerRadius", &PlayerMode::hammerRadius)
      .Field("hammerFactor", &PlayerMode::hammerFactor)
      .Field("hammerAngle", &PlayerMode::hammerAngle)
      .Field("hammerDecay", &PlayerMode::hammerDecay)
      .Field("hitMask", &PlayerMode::hitMask)
      .Field("punch", &PlayerMode::punch)
      .Field("kick", &PlayerMode::kick)
      .Field("hammerReady", &PlayerMode::hammerReady)
      .Field("turboOn", &PlayerMode::turboOn)
      .Field("slowmo", &PlayerMode::slowmo)
      .Operation("CallPeck", &PlayerMode::CallPeck)
      .Operation("CallPeckHard", &PlayerMode::CallPeckHard)
      .Operation("DoSlowMo", &PlayerMode::DoSlowMo);
}

}  // namespace peck
