/*
 * Runs a level's match from the reveal to the end state. CallLoaded either shows the match screen,
 * after which the HUD count-in calls StartArcade, or launches StartFinal on the final level.
 * StartArcade raises matchRunning and starts the GameTime routine, which drives Tick until no
 * player record is active and the player is not dead, then hands over to EndMatch. AddScore and
 * AddTime book on the records while matchRunning is set; CallDead and CallSpawn hold the ending
 * back through playerDead. OnCreate must come first: it publishes the instance, settles the tick
 * rate and reads the best score.
 */
#include "match/MatchManager.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "audio/PlayerMusic.h"
#include "audio/SoundManager.h"
#include "common/ObjectPooler.h"
#include "flow/SaveManager.h"
#include "flow/SceneSetup.h"
#include "match/Item.h"
#include "match/LevelKnowledge.h"
#include "match/MatchUI.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/rendering/ParticleEffect.h"
#include "platform/rendering/Renderer.h"
#include "player/NeighbourLink.h"
#include "player/PlayerAnimations.h"
#include "player/PlayerManager.h"
#include "ui/PlayerUI.h"
#include "ui/UI_FillBar.h"
#include "ui/UI_MeshNumbers.h"
#include "ui/UI_SuperExitMatch.h"

namespace peck {

namespace {


// A tick that falls on a frame boundary counts on that frame, whatever the rounding of the frame times.
constexpr double kTickTolerance = 1e-4;

// The score the record colour of the points counter is set to while the stored best is below the target:
// no score reaches it.
constexpr float kUnreachableScore = 2147483648.0f;

// A missing player and a player without a HUD both come out as nullptr, so callers need one check.
PlayerUI* Hud(const PlayerManager* hub) { return hub ? hub->ui.Get() : nullptr; }

void SetMode(PlayerManager* hub, PlayerManager::GameModes mode) {
  if (hub) hub->ModeUpdate(mode);
}

// Plays a track on the player's music.
void PlayMusic(int clipIndex, float speed) {
  PlayerManager* hub = PlayerManager::Instance();
  if (PlayerMusic* music = hub ? hub->music.Get() : nullptr) music->PlayNext(clipIndex, speed);
}

// Entry 1 of the HUD points counter's colour steps marks the target, entry 2 the best score.
void SetPointThresholds(const PlayerManager* hub, float target, float best) {
  PlayerUI* hud = Hud(hub);
  UI_MeshNumbers* points = hud ? hud->points.Get() : nullptr;
  if (!points) return;
  // A counter with fewer colour steps keeps what it has: with two entries the target is set and
  // the best score is left out.
  if (points->tresholds.size() > 1) points->tresholds[1].tresh = target;
  if (points->tresholds.size() > 2) points->tresholds[2].tresh = best;
}

}  // namespace

MatchManager* MatchManager::Instance() { return InstanceOf<MatchManager>(); }

void MatchManager::OnCreate() {
  SetInstanceOf(this);
  // Settled before anything divides by it: upd below, elapsedDecimal in Tick and the tick length
  // in GameTime. At the fallback of 10 a tick lasts 0.1 s.
  if (timeStep <= 0) {
    Debug::LogError("M A T C H = timeStep " + std::to_string(timeStep) + " is not a tick rate: 10 ticks per second");
    timeStep = 10;
  }
  // Without the level knowledge there are no player records: a match would end at its first tick.
  if (!know) Debug::LogWarning("M A T C H = no level knowledge (know): no player takes part");
  upd = WaitRealSeconds{1.0f / static_cast<float>(timeStep)};
  // Both delays are read once here, so a later change of tromboneDelay or finalDelay does not
  // reach the waits. upd differs: GameTime rewrites its seconds before each wait.
  tromb = WaitSeconds{tromboneDelay};
  fin = WaitSeconds{finalDelay};
  highscore = SaveManager::loadInt(saveRegister, 0);
}

void MatchManager::OnActivate() {
  PlayerManager* hub = PlayerManager::Instance();
  if (PlayerAnimations* body = hub ? hub->anim.Get() : nullptr) body->SetActive(true);
}

void MatchManager::CallLoaded() {
  // Selection mode applies to both kinds of level; the final level leaves it in StartFinal once
  // fin has passed.
  SetMode(PlayerManager::Instance(), PlayerManager::GameModes::Selection);
  MatchUI* screen = matchUi.Get();
  if (!isFinal) {
    if (screen) screen->sceneObject().SetActive(true);
    return;
  }
  if (screen) screen->sceneObject().SetActive(false);
  StartRoutine(StartFinal());
}

void MatchManager::StartArcade() {
  // A call during a running match is dropped, as it would start a second clock on the same
  // records.
  if (!isTimeMode || matchRunning) return;
  PlayMusic(matchMusicId, 100);
  Debug::Log("M A T C H = started");
  // Must be set before GameTime starts: its loop tests the flag first and, finding it false, would
  // go straight to EndMatch.
  matchRunning = true;
  if (LevelKnowledge* registry = know.Get()) {
    for (LevelKnowledge::Players& record : registry->players) {
      PlayerManager* hub = record.playerManager.Get();
      SetMode(hub, PlayerManager::GameModes::Action);
      PrepareHud(hub);
    }
  }
  StartRoutine(GameTime());
  // Listeners are told last, when the players are already in action mode and their HUDs carry the
  // target.
  MatchStarted.Invoke();
}

// Points for an object without a record, or outside a match, are dropped without a log line.
void MatchManager::AddScore(SceneObject* toScore, int points) {
  if (!matchRunning) return;
  LevelKnowledge* registry = know.Get();
  LevelKnowledge::Players* record = registry ? registry->Find(toScore) : nullptr;
  if (!record) return;
  record->AddScore(points);
  // Formatted on the stack: bread is eaten many times a frame in a busy match.
  char text[64];
  // With 32-bit values the longest text is 12 + 11 + 15 + 11 = 49 characters plus the terminator,
  // so 64 holds it. A longer wording would be cut short by snprintf, not written past the end.
  std::snprintf(text, sizeof text, "M A T C H = %+d points, score %d", points, record->score);
  Debug::Log(text);
}

void MatchManager::AddTime(SceneObject* toScore, int points) {
  if (!matchRunning) return;
  LevelKnowledge* registry = know.Get();
  if (LevelKnowledge::Players* record = registry ? registry->Find(toScore) : nullptr) record->AddTime(points);
}

Task MatchManager::GameTime() {
  // Each tick is due a whole number of tick lengths after the start, and the wait runs to that moment, so
  // the clock keeps to real time although frames do not divide a tick. Ticks that fell due during one long
  // frame are all counted in that frame.
  const double tick = 1.0 / timeStep;
  double due = Time::RealTimeSinceStart();
  // playerDead keeps the loop alive after the last record has run out, so the match ends after the
  // respawn and not during the death. Ticks, and with them clock, go on meanwhile.
  while (matchRunning || playerDead) {
    due += tick;
    // At 10 ticks per second, a frame that lasts from 0 to 0.35 s finds ticks due at 0.1, 0.2 and
    // 0.3. For the later two left is negative, so they are counted without waiting; the next wait
    // is about 0.05 s, to the tick at 0.4.
    const double left = due - Time::RealTimeSinceStart();
    if (left > kTickTolerance) {
      upd.seconds = static_cast<float>(left - kTickTolerance);
      co_await upd;
    }
    Tick();
  }
  EndMatch();
}

void MatchManager::Tick() {
  a = false;
  clock += 1;
  // Derived afresh from the whole count, so rounding errors do not add up: clock 25 at 10 ticks
  // per second gives 2.5.
  elapsedDecimal = static_cast<float>(clock) / static_cast<float>(timeStep);
  if (LevelKnowledge* registry = know.Get()) {
    for (LevelKnowledge::Players& record : registry->players) {
      // Sampled before UpdateTime, so a record that goes inactive in this tick still keeps the
      // match running; the next tick finds it inactive. With no records at all the flag stays
      // false.
      if (!a && record.active) a = true;
      if (record.active) record.UpdateTime(clock);
    }
  }
  matchRunning = a;
}

// Reached when GameTime's loop ends. A record is judged twice, independently: against the target
// for win or lose, and against highscore for a new best. A lost match can therefore still set a
// record.
void MatchManager::EndMatch() {
  PlayerManager* player = PlayerManager::Instance();
  if (SoundManager* sound = player ? player->sound.Get() : nullptr) sound->Play(3, 0);
  PlayMusic(stopMusicId, 1);
  Debug::Log("M A T C H = ended");
  PlayerUI* hud = Hud(player);
  if (UI_MeshNumbers* points = hud ? hud->points.Get() : nullptr) {
    Transform& t = points->transform();
    t.SetLocalScale(t.LocalScale() * 1.5f);
  }
  if (hud) hud->ScaleRadar(false);

  MatchUI* screen = matchUi.Get();
  if (LevelKnowledge* registry = know.Get()) {
    for (const LevelKnowledge::Players& record : registry->players) {
      // Reaching the target exactly counts as a win.
      if (record.score < matchTarget) {
        StartRoutine(PlaySadTrombone());
      } else {
        if (ParticleEffect* confetti = screen ? screen->confetti.Get() : nullptr) confetti->Play();
        if (SoundManager* sound = screen ? screen->audioManager.Get() : nullptr) sound->Play(2, 0);
        // Set before the Stop state below, so the button has its scene by the time the screen
        // returns.
        if (isLastLevel && screen) {
          if (UI_SuperExitMatch* superExit = screen->superExit.Get()) superExit->scene = finalScene;
        }
      }
      if (record.score > highscore) {
        PlayerUI* recordHud = Hud(record.playerManager.Get());
        if (recordHud) recordHud->Record();
        Debug::Log("NEW RECORD");
        // The unlock belongs to the first crossing of the target. With a target of 100, a best of
        // 80 followed by 120 unlocks; 110 followed by 120, or 80 followed by 90, is a record
        // alone.
        if (record.score >= matchTarget && highscore < matchTarget) {
          if (recordHud) recordHud->LevelUnlocked();
          Debug::Log("LEVEL UNLOCKED");
        }
        SaveManager::saveInt(saveRegister, record.score);
        SaveManager::saveBool(saveRegister + "new", true);
      }
    }
  }
  DisableAllArrows();
  if (screen) screen->UpdateUI(MatchUI::UIStates::Stop);
}

// A routine of its own, so EndMatch goes on to the record and the screen while the sound is still
// waiting.
Task MatchManager::PlaySadTrombone() {
  co_await tromb;
  MatchUI* screen = matchUi.Get();
  if (SoundManager* sound = screen ? screen->audioManager.Get() : nullptr) sound->Play(3, 0);
}

void MatchManager::DisableAllArrows() {
  ObjectPooler* pooler = ObjectPooler::Instance();
  if (!pooler) return;
  // Positions in poolItems, so reordering the pools means changing these numbers. A level with
  // fewer pools is covered by the bounds check.
  for (const std::size_t p : {0u, 3u, 4u, 7u}) {
    if (p >= pooler->poolItems.size()) continue;
    for (const Ref<SceneObject>& entry : pooler->poolItems[p].activeObjects) {
      const SceneObject* go = entry.Get();
      itm = go ? go->GetComponent<Item>() : nullptr;
      if (Renderer* arrow = itm ? itm->arrow.Get() : nullptr) arrow->SetEnabled(false);
    }
  }
  // itm is a plain pointer; clearing it leaves no address of a pickup that may be destroyed later.
  itm = nullptr;
}

void MatchManager::PrepareHud(PlayerManager* hub) const {
  PlayerUI* hud = Hud(hub);
  if (UI_FillBar* bar = hud ? hud->bar.Get() : nullptr) bar->maxIn = static_cast<float>(matchTarget);
  // With a target of 100, a best of 130 puts the record colour at 130, while a best of 60 selects
  // the unreachable value.
  SetPointThresholds(hub, static_cast<float>(matchTarget),
                     highscore >= matchTarget ? static_cast<float>(highscore) : kUnreachableScore);
}

Task MatchManager::StartFinal() {
  if (!isFinal || matchRunning) co_return;
  PlayerManager* hub = PlayerManager::Instance();
  if (PlayerUI* hud = Hud(hub)) hud->FlashOnly();
  co_await fin;
  // The player is looked up again, since the pointer taken before the wait may no longer hold.
  SetMode(PlayerManager::Instance(), PlayerManager::GameModes::Action);
  // The final level shows its target on the score bar too, though no clock runs.
  PrepareHud(PlayerManager::Instance());
  Debug::Log("M A T C H = started");
  // This path starts no GameTime and invokes no MatchStarted: points are booked from now on, but
  // no tick runs.
  matchRunning = true;
}

void MatchManager::CallDead() {
  Debug::Log("P L A Y E R = Dead");
  PlayerManager* hub = PlayerManager::Instance();
  SceneSetup* setup = SceneSetup::Instance();
  const SceneObject* spawn = setup ? setup->playerSpawn.Get() : nullptr;
  // Without a player spawn the player is locked where the death happened.
  if (hub && spawn) hub->ForcePosition(spawn->transform().Position(), spawn->transform().Rotation());
  SetMode(hub, PlayerManager::GameModes::Locked);
  playerDead = true;
}

void MatchManager::CallSpawn() {
  Debug::Log("P L A Y E R = Respawned");
  // If the time ran out during the death, matchRunning is already false and the player stays
  // locked. Clearing playerDead then lets GameTime end the match, and the match screen's end
  // routine switches to selection mode.
  if (matchRunning) SetMode(PlayerManager::Instance(), PlayerManager::GameModes::Action);
  playerDead = false;
}

PECK_COMPONENT(MatchManager) {
  // Comes before the fields because finalScene is of the GameScenes type.
  RegisterGameScenes();
  type.Field("isFinal", &MatchManager::isFinal)
      .Field("isLastLevel", &MatchManager::isLastLevel)
      .Field("finalScene", &MatchManager::finalScene)
      .Field("finalDelay", &MatchManager::finalDelay)
      .Field("isTimeMode", &MatchManager::isTimeMode)
      .Field("matchRunning", &MatchManager::matchRunning)
      .Field("clock", &MatchManager::clock)
      .Field("elapsedDecimal", &MatchManager::elapsedDecimal)
      .Field("timeStep", &MatchManager::timeStep)
      .Field("startTime", &MatchManager::startTime)
      .Field("timePerPoint", &MatchManager::timePerPoint)
      .Field("saveRegister", &MatchManager::saveRegister)
      .Field("matchTarget", &MatchManager::matchTarget)
      .Field("matchUi", &MatchManager::matchUi)
      .Field("know", &MatchManager::know)
      .Field("MatchStarted", &MatchManager::MatchStarted)
      .Field("matchMusicId", &MatchManager::matchMusicId)
      .Field("stopMusicId", &MatchManager::stopMusicId)
      .Field("tromboneDelay", &MatchManager::tromboneDelay)
      .Field("playerDead", &MatchManager::playerDead)
      .Field("highscore", &MatchManager::highscore)
      .Operation("StartArcade", &MatchManager::StartArcade)
      .Operation("CallLoaded", &MatchManager::CallLoaded)
      .Operation("CallDead", &MatchManager::CallDead)
      .Operation("CallSpawn", &MatchManager::CallSpawn)
      .Operation("DisableAllArrows", &MatchManager::DisableAllArrows);
}

}  // namespace peck
