#pragma once
// The timed match of a level: start, clock, points and time bonuses, end, record, death and respawn.

#include <string>

#include "flow/GameScenes.h"
#include "platform/Component.h"
#include "platform/Hook.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace peck {

class Item;
class LevelKnowledge;
class MatchUI;
class PlayerManager;
class SceneObject;

/// One per level scene, reached through Instance(). Starts the match when the HUD count-in is over, counts
/// the match clock in ticks of real time (an explosion's freeze does not stop it), hands each tick to the
/// player records, books points and time bonuses on them, and ends the match one tick after every player's
/// time has run out: win or lose feedback, a new best score stored and marked as new, the match screen
/// turned to its end state. The final level runs without a clock and starts by itself.
class MatchManager : public Component {
 public:
  /// The live match manager, or nullptr.
  static MatchManager* Instance();

  /// The final level: no start screen, no clock; the match starts by itself.
  bool isFinal = false;
  /// The last regular level: a won match sends the final-exit button to `finalScene`.
  bool isLastLevel = false;
  GameScenes finalScene = GameScenes::Level05;
  /// Wait before the final level's match starts, scaled seconds.
  float finalDelay = 1;
  /// The level runs a timed match.
  bool isTimeMode = true;
  /// True while the match runs.
  bool matchRunning = false;
  /// Ticks since the match started.
  int clock = 0;
  /// `clock` in seconds.
  float elapsedDecimal = 0;
  /// Ticks per second.
  int timeStep = 10;
  /// The player's time at the start, seconds.
  int startTime = 30;
  /// Time bonus per bonus point, seconds.
  int timePerPoint = 30;
  /// Preference key of this level's best score.
  std::string saveRegister;
  /// Target score.
  int matchTarget = 0;
  /// The match screen.
  Ref<MatchUI> matchUi;
  /// The level knowledge.
  Ref<LevelKnowledge> know;
  /// Invoked when a timed match starts (the grandma's Begin, among others).
  Hook MatchStarted;
  /// Music track of the match.
  int matchMusicId = 0;
  /// Music track played when the match ends.
  int stopMusicId = 0;
  /// Wait before the lose sound, scaled seconds.
  float tromboneDelay = 0;
  /// True between the player's death and respawn.
  bool playerDead = false;
  /// The stored best score, read on creation.
  int highscore = 0;
  /// The tick: a real-time wait, made on creation.
  WaitRealSeconds upd;
  /// `tromboneDelay`, made on creation.
  WaitSeconds tromb;
  /// `finalDelay`, made on creation.
  WaitSeconds fin;
  /// Scratch of the tick: some player is still active.
  bool a = false;
  /// Scratch of the arrow sweep.
  Item* itm = nullptr;

  /// Starts a timed match (called by the HUD count-in). Nothing on a level without a timed match or while
  /// the match runs.
  void StartArcade();
  /// Books points on the record of the player `toScore` while the match runs.
  void AddScore(SceneObject* toScore, int points);
  /// Books `points` time bonuses on the record of the player `toScore` while the match runs.
  void AddTime(SceneObject* toScore, int points);
  /// The level has been revealed: selection mode and the match screen, or the final level's start.
  void CallLoaded();
  /// The player has died: back to the spawn point, locked.
  void CallDead();
  /// The player is back in the level.
  void CallSpawn();
  /// Hides the pointer arrow of every pickup out of the pools that carry one.
  void DisableAllArrows();

  /// The final level's start: the HUD without count-in, then the match after `fin`.
  Task StartFinal();
  /// The match clock; ends with the end of the match.
  Task GameTime();
  /// The lose sound after `tromb`.
  Task PlaySadTrombone();

  void OnCreate() override;
  void OnActivate() override;

 private:
  /// The score bar and the counters' thresholds for this level's target and best score.
  void PrepareHud(PlayerManager* hub) const;
  /// One tick of the clock: the records' time; the match runs on while some record is active.
  void Tick();
  /// Feedback, record and save, then the match screen's end state.
  void EndMatch();
};

}  // namespace peck
