/*
 * Opens, closes and brings back the buttons around a match. UpdateUI is the switch: activation
 * leads to Init, the match manager asks for Stop at the end, and Start and Exit clear the buttons
 * away. A button has two settings that must agree, its scale through Pop and its collider, since a
 * shrunken button with a live collider could still be pecked. OnCreate has to run before Stop,
 * because the end routine waits on the delay made there.
 */
#include "match/MatchUI.h"

#include "audio/SoundManager.h"
#include "common/GenericScripts.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/rendering/ParticleEffect.h"
#include "player/PlayerManager.h"
#include "ui/PlayerUI.h"
#include "ui/UI_SuperExitMatch.h"

namespace peck {

namespace {

PlayerUI* Hud() {
  const PlayerManager* hub = PlayerManager::Instance();
  return hub ? hub->ui.Get() : nullptr;
}

void SetCollider(const Ref<BoxCollider>& collider, bool on) {
  if (BoxCollider* c = collider.Get()) c->SetEnabled(on);
}

// Turns the screen half round from the way the head looks (level, about the vertical axis only): its
// forward axis points back at the player, so the buttons on its back side stand in front of the head.
void FaceHead(Transform& screen, const PlayerUI* hud) {
  // A head yaw of 30 degrees turns the screen to 210. Without a camera the yaw counts as 0 and the
  // screen stands at 180. Pitch and roll are left out, which keeps it upright.
  const SceneObject* cam = hud ? hud->cam.Get() : nullptr;
  const float yaw = cam ? cam->transform().EulerAngles().y : 0;
  screen.SetRotation(Quaternion::Euler(0, yaw + 180, 0));
}

}  // namespace

void MatchUI::OnCreate() { end = WaitSeconds{endDelay}; }

// Switching the object on is enough to open the screen; CallLoaded in the match manager relies on
// this.
void MatchUI::OnActivate() { UpdateUI(UIStates::Init); }

void MatchUI::UpdateUI(UIStates state) {
  switch (state) {
    case UIStates::Init:
      OpenUI();
      break;
    case UIStates::Start:
      if (PlayerUI* hud = Hud()) hud->StartInGame();
      CloseUI();
      break;
    case UIStates::Stop:
      EndUI();
      break;
    case UIStates::Exit:
      KillUI();
      break;
  }
}

// `activation` decides whether the object is also switched on or off along with the scaling.
// KillUI passes false and so leaves its buttons switched on.
void MatchUI::Pop(SceneObject* button, bool in, bool activation) {
  GenericScripts* scripts = GenericScripts::Instance();
  if (!button) return;
  if (scripts) {
    scripts->ScaleCurve(button, fade, in, activation);
  } else {
    // Without the shared scaling component the button takes its end state at once.
    button->transform().SetLocalScale(in ? Vector3::One() : Vector3{});
    if (activation) button->SetActive(in);
  }
}

void MatchUI::OpenUI() {
  PlayerUI* hud = Hud();
  if (SceneObject* anchor = hud ? hud->uiRotator.Get() : nullptr) {
    // Parent first, heading afterwards: FaceHead sets a world rotation, which a later change of
    // parent could disturb. Without an anchor the screen stays where the level put it.
    transform().SetParent(&anchor->transform());
    transform().SetLocalPosition({});
  }
  // Whatever way the level placed the screen and the rig faces at the reveal, it opens where the player
  // looks; hanging on the anchor it then turns along with the rig.
  FaceHead(transform(), hud);
  Pop(start.Get(), true, true);
  SetCollider(startCollider, true);
  if (festivalMode) {
    SetCollider(exitCollider, false);
    if (SceneObject* e = exit.Get()) e->SetActive(false);
  } else {
    SetCollider(exitCollider, true);
    Pop(exit.Get(), true, true);
  }
}

void MatchUI::CloseUI() {
  Pop(start.Get(), false, true);
  // In show mode the exit object goes off outright, so no shrinking button is seen.
  if (festivalMode) {
    if (SceneObject* e = exit.Get()) e->SetActive(false);
  } else {
    Pop(exit.Get(), false, true);
  }
  SetCollider(exitCollider, false);
  SetCollider(startCollider, false);
}

void MatchUI::KillUI() {
  if (SceneObject* s = start.Get()) {
    // A button already at scale 0, such as start after CloseUI has finished, is not sent through
    // the curve again. Its collider is switched off either way.
    if (s->transform().LocalScale().x != 0) Pop(s, false, false);
    SetCollider(startCollider, false);
  }
  if (SceneObject* e = exit.Get()) {
    if (e->transform().LocalScale().x != 0) Pop(e, false, false);
    SetCollider(exitCollider, false);
  }
}

// Returns at once; the pause and the screen's return happen inside the routine.
void MatchUI::EndUI() { StartRoutine(EndRoutine()); }

Task MatchUI::EndRoutine() {
  co_await end;
  // Turned after the pause and not before it, since the player may have looked elsewhere in the
  // meantime.
  FaceHead(transform(), Hud());
  if (PlayerManager* hub = PlayerManager::Instance()) hub->ModeUpdate(PlayerManager::GameModes::Selection);
  if (festivalMode) {
    SetCollider(exitCollider, false);
    if (SceneObject* e = exit.Get()) e->SetActive(false);
  } else {
    Pop(exit.Get(), true, true);
    SetCollider(exitCollider, true);
  }
  // Start is not popped in again, and its collider is switched off even if the end came without a
  // CloseUI before it.
  SetCollider(startCollider, false);
}

PECK_COMPONENT(MatchUI) {
  // UpdateUI below takes a UIStates argument, so the names are registered with it. A new state
  // needs an entry here and a case in UpdateUI.
  RegisterEnum<MatchUI::UIStates>("MatchUI.UIStates", {{"Init", MatchUI::UIStates::Init},
                                                       {"Start", MatchUI::UIStates::Start},
                                                       {"Stop", MatchUI::UIStates::Stop},
                                                       {"Exit", MatchUI::UIStates::Exit}});
  type.Field("festivalMode", &MatchUI::festivalMode)
      .Field("start", &MatchUI::start)
      .Field("startCollider", &MatchUI::startCollider)
      .Field("exit", &MatchUI::exit)
      .Field("exitCollider", &MatchUI::exitCollider)
      .Field("fade", &MatchUI::fade)
      .Field("confetti", &MatchUI::confetti)
      .Field("audioManager", &MatchUI::audioManager)
      .Field("superExit", &MatchUI::superExit)
      .Field("endDelay", &MatchUI::endDelay)
      .Operation("UpdateUI", &MatchUI::UpdateUI)
      .Operation("OpenUI", &MatchUI::OpenUI)
      .Operation("CloseUI", &MatchUI::CloseUI)
      .Operation("KillUI", &MatchUI::KillUI)
      .Operation("EndUI", &MatchUI::EndUI);
}

}  // namespace peck
