/*
 * Drives the display with two routines: a headset watch that runs from creation on, and a count-in
 * that StartInGame can restart. The count-in pops pieces through CurvePop and polls their scale to
 * learn when a pop has ended. ResetInGame gives it a known start, with pieces at scale 0 and
 * switched off. The other public methods are single steps that skip missing pieces.
 */
#include "ui/PlayerUI.h"

#include "audio/PlayerMusic.h"
#include "audio/SoundManager.h"
#include "match/MatchManager.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/devices/Headset.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshFilter.h"
#include "platform/rendering/MeshRenderer.h"
#include "player/PlayerManager.h"
#include "ui/CurvePop.h"
#include "ui/DisableOnStop.h"
#include "ui/UI_FillBar.h"
#include "ui/UI_FlashScreen.h"
#include "ui/UI_MeshNumbers.h"
#include "ui/UI_PlayerFader.h"
#include "ui/UI_Scaler.h"

namespace peck {

namespace {
constexpr int kReadySound = 0;
constexpr int kGoSound = 1;
constexpr float kWatchPeriod = 0.2f;  // seconds between readings of the worn sensor

void SetUniformScale(SceneObject& o, float s) { o.transform().SetLocalScale({s, s, s}); }
// One axis stands for the whole scale. The count-in compares it with exactly 0 and 1, the end
// values of a pop.
float ScaleOf(const SceneObject& o) { return o.transform().LocalScale().x; }

// Takes a piece straight to the end state of a pop out, without a curve.
void Hide(SceneObject* o) {
  if (!o) return;
  SetUniformScale(*o, 0);
  o->SetActive(false);
}
}  // namespace

// The watch's wait is made here because OnCreate starts WatchHeadset before it builds the other
// waits.
PlayerUI::PlayerUI() : watchWait_{kWatchPeriod} {}

void PlayerUI::OnCreate() {
  // The kick sign's material shakes in play: its own copy is made now, not on the first kick.
  if (MeshRenderer* r = kickRenderer.Get()) r->material();
  StartRoutine(WatchHeadset());
  ResetInGame();
  // The waits take the field values once, so a change to `delayTime`, `readyTime` or `goTime`
  // after creation does not alter the count-in.
  delayWait_ = WaitSeconds{delayTime};
  readyWait_ = WaitSeconds{readyTime};
  goWait_ = WaitSeconds{goTime};
  pauseWait_ = WaitSeconds{pauseDelay};
}

// Without a player hub or its sound manager the cue is skipped and the count-in carries on.
void PlayerUI::PlaySound(int index) const {
  PlayerManager* hub = PlayerManager::Instance();
  if (SoundManager* sound = hub ? hub->sound.Get() : nullptr) sound->Play(index, 0);
}

void PlayerUI::Pop(SceneObject* piece, const ValueCurve& curve, bool forward) {
  CurvePop(piece, curve, forward);
}

void PlayerUI::ResetInGame() {
  UI_MeshNumbers* time = timer.Get();
  UI_MeshNumbers* score = points.Get();
  // The counters are zeroed before they are hidden, so they do not show the last match's values
  // when they pop in again.
  if (time) time->SetValue(0, true);
  if (score) score->SetValue(0, true);
  Hide(level.Get());
  Hide(record.Get());
  Hide(ready.Get());
  Hide(go.Get());
  Hide(stop.Get());
  Hide(inGame.Get());
  if (time) Hide(&time->sceneObject());
  if (score) Hide(&score->sceneObject());
  if (UI_FillBar* fill = bar.Get()) Hide(&fill->sceneObject());
}

void PlayerUI::StartInGame() {
  // Stopping the old routine first keeps two count-ins from moving the same signs and starting the
  // match twice.
  StopRoutine(countIn_);
  countIn_ = StartRoutine(CountIn());
}

// A sign is popped, then polled frame by frame until its scale reaches the end value, and only
// then does its hold time begin. With a `readyTime` of 2, the ready sign therefore stays at full
// size for 2 seconds, whatever the length of the curve. Where CurvePop sets the end scale at once,
// the polling loops end at once too.
Task PlayerUI::CountIn() {
  ResetInGame();
  // ResetInGame has just hidden this root, so it must be back at scale 1 and active before the
  // signs below can show.
  if (SceneObject* root = inGame.Get()) {
    SetUniformScale(*root, 1);
    root->SetActive(true);
  }
  co_await delayWait_;

  PlaySound(kReadySound);
  Pop(ready.Get(), counterCurve, true);
  // Pieces are looked up after every wait: one may be gone by then, and a missing one is not waited for.
  while (ready.Get() && ScaleOf(*ready.Get()) != 1) co_await NextFrame{};
  co_await readyWait_;

  Pop(ready.Get(), counterCurve, false);
  // The music is told to stop as the ready sign starts to shrink; the loop after it holds the
  // match start back until the sign is at 0.
  if (PlayerManager* hub = PlayerManager::Instance())
    if (PlayerMusic* music = hub->music.Get()) music->StopMusic(1);
  while (ready.Get() && ScaleOf(*ready.Get()) != 0) co_await NextFrame{};

  // The match starts before the go sign appears, so it is already under way while that sign pops
  // in and is held.
  if (MatchManager* match = MatchManager::Instance()) match->StartArcade();
  PlaySound(kGoSound);
  Pop(go.Get(), counterCurve, true);
  while (go.Get() && ScaleOf(*go.Get()) != 1) co_await NextFrame{};
  co_await goWait_;

  // Nothing waits for this pop out, so the counters, the bar and the radar start to pop in while
  // the go sign is still shrinking.
  Pop(go.Get(), counterCurve, false);
  if (UI_MeshNumbers* time = timer.Get()) Pop(&time->sceneObject(), interfaceCurve, true);
  if (UI_MeshNumbers* score = points.Get()) Pop(&score->sceneObject(), interfaceCurve, true);
  if (UI_FillBar* fill = bar.Get()) Pop(&fill->sceneObject(), interfaceCurve, true);
  ScaleRadar(true);
}

void PlayerUI::FlashOnly() {
  if (SceneObject* root = inGame.Get()) {
    SetUniformScale(*root, 1);
    root->SetActive(true);
  }
}

void PlayerUI::ScaleRadar(bool direction) { Pop(radar.Get(), counterCurve, direction); }

void PlayerUI::StopInGame(bool direction) {
  // The timer pops out whatever `direction` is, so passing false removes both the timer and the
  // stop sign.
  if (UI_MeshNumbers* time = timer.Get()) Pop(&time->sceneObject(), counterCurve, false);
  Pop(stop.Get(), counterCurve, direction);
}

void PlayerUI::Record() { Pop(record.Get(), counterCurve, true); }

void PlayerUI::LevelUnlocked() { Pop(level.Get(), counterCurve, true); }

void PlayerUI::SetPowerUp(UI_Scaler* powerup, bool active) {
  if (powerup) powerup->SetState(active);
}

void PlayerUI::StartAnimeSpeed() {
  // The stopper is disabled before the effect goes on, so its timed switch-off does not start and
  // the lines stay until StopAnimeSpeed.
  if (DisableOnStop* stopper = animeSpeedStop.Get()) stopper->SetEnabled(false);
  if (SceneObject* effect = animeSpeed.Get()) effect->SetActive(true);
}

void PlayerUI::StopAnimeSpeed() {
  // Enabling the stopper starts its wait, which then runs alongside the closing clip.
  if (DisableOnStop* stopper = animeSpeedStop.Get()) stopper->SetEnabled(true);
  if (ClipPlayer* player = animeSpeedAnimation.Get()) player->Play("animespeedout");
}

void PlayerUI::SetKickShake(bool value) {
  if (MeshFilter* holder = kickMesh.Get()) holder->mesh = value ? kick : kickArrow;
  if (MeshRenderer* r = kickRenderer.Get())
    if (Material* m = r->material()) m->SetInt("_shake", value ? 1 : 0);
}

// `hif` is refreshed on each pass, while `playerInside` changes only when a fade is started, so
// one change gives one fade. If the headset comes off during a fade, `hif` is false and
// `playerInside` stays true until a pass finds the fader idle, and the fade starts then. If it is
// put back on before that pass, the two agree again and nothing plays.
Task PlayerUI::WatchHeadset() {
  while (true) {
    hif = Headset::IsWorn();
    UI_PlayerFader* fader = fade.Get();
    const ClipPlayer* player = fader ? fader->anim.Get() : nullptr;
    // A reading that meets a playing fade waits for the next one.
    const bool fading = player && player->IsPlaying();
    if (fader && !fading && hif != playerInside) {
      playerInside = hif;
      // The fader may have been switched off since its last fade, so it is made active before a
      // clip is started on it.
      if (!fader->sceneObject().ActiveSelf()) fader->sceneObject().SetActive(true);
      if (!hif) {
        // The headset-off clip is reset before it plays; the way back through `outClip` starts
        // without a reset.
        fader->ResetFrame(fader->inClip);
        fader->SimpleFade(fader->inClip, false);
      } else {
        fader->SimpleFade(fader->outClip, false);
      }
    }
    // Reached on every pass, even without a fader, so the endless loop always yields.
    co_await watchWait_;
  }
}

PECK_COMPONENT(PlayerUI) {
  // The registered operations cover the display actions except SetPowerUp, which takes a UI_Scaler
  // pointer.
  type.Field("uiRotator", &PlayerUI::uiRotator)
      .Field("cam", &PlayerUI::cam)
      .Field("fade", &PlayerUI::fade)
      .Field("flash", &PlayerUI::flash)
      .Field("timer", &PlayerUI::timer)
      .Field("points", &PlayerUI::points)
      .Field("animeSpeed", &PlayerUI::animeSpeed)
      .Field("animeSpeedAnimation", &PlayerUI::animeSpeedAnimation)
      .Field("animeSpeedStop", &PlayerUI::animeSpeedStop)
      .Field("kickLogo", &PlayerUI::kickLogo)
      .Field("punchLogo", &PlayerUI::punchLogo)
      .Field("kickRenderer", &PlayerUI::kickRenderer)
      .Field("kickMesh", &PlayerUI::kickMesh)
      .Field("kick", &PlayerUI::kick)
      .Field("kickArrow", &PlayerUI::kickArrow)
      .Field("backButton", &PlayerUI::backButton)
      .Field("record", &PlayerUI::record)
      .Field("level", &PlayerUI::level)
      .Field("bar", &PlayerUI::bar)
      .Field("flare", &PlayerUI::flare)
      .Field("skybox", &PlayerUI::skybox)
      .Field("skyStars", &PlayerUI::skyStars)
      .Field("inGame", &PlayerUI::inGame)
      .Field("ready", &PlayerUI::ready)
      .Field("go", &PlayerUI::go)
      .Field("stop", &PlayerUI::stop)
      .Field("delayTime", &PlayerUI::delayTime)
      .Field("readyTime", &PlayerUI::readyTime)
      .Field("goTime", &PlayerUI::goTime)
      .Field("pauseDelay", &PlayerUI::pauseDelay)
      .Field("radar", &PlayerUI::radar)
      .Field("radarAngle", &PlayerUI::radarAngle)
      .Field("radarHeight", &PlayerUI::radarHeight)
      .Field("radarScaling", &PlayerUI::radarScaling)
      .Field("counterCurve", &PlayerUI::counterCurve)
      .Field("interfaceCurve", &PlayerUI::interfaceCurve)
      .Field("powerUpCurve", &PlayerUI::powerUpCurve)
      .Field("playerInside", &PlayerUI::playerInside)
      .Field("hif", &PlayerUI::hif)
      .Operation("ResetInGame", &PlayerUI::ResetInGame)
      .Operation("StartInGame", &PlayerUI::StartInGame)
      .Operation("FlashOnly", &PlayerUI::FlashOnly)
      .Operation("ScaleRadar", &PlayerUI::ScaleRadar)
      .Operation("StopInGame", &PlayerUI::StopInGame)
      .Operation("Record", &PlayerUI::Record)
      .Operation("LevelUnlocked", &PlayerUI::LevelUnlocked)
      .Operation("StartAnimeSpeed", &PlayerUI::StartAnimeSpeed)
      .Operation("StopAnimeSpeed", &PlayerUI::StopAnimeSpeed)
      .Operation("SetKickShake", &PlayerUI::SetKickShake);
}

}  // namespace peck
