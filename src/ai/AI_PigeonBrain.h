#pragma once
// The pigeon's brain: what it sees, when it flees, when it turns thief, and which action it picks next.

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace peck {

class AI_Info;
class AI_Pigeon;
class AI_Target;
class SceneObject;

/// Runs `BrainLoop` every `timeStep` seconds while switched on. While a match runs and the body is neither
/// held, locked nor tumbling, each pass refreshes what the pigeon sees, flees from the first bomb pigeon in
/// its sensor, may turn an eating pigeon into a thief, and, from a calm state with no cooldown running,
/// rolls weighted dice for one of five actions. Every action starts a cooldown.
class AI_PigeonBrain : public Component {
 public:
  AI_PigeonBrain() = default;

  Ref<AI_Pigeon> aiPigeon;     ///< the body
  Ref<AI_Target> target;       ///< sensor: entry 0 players, 1 pigeons, 2 bomb pigeons
  Ref<AI_Info> info;           ///< the body's shared facts
  float fov = 0;               ///< full opening angle of the view cone, degrees
  float timeStep = 0;          ///< seconds between passes
  bool coolDown = false;       ///< no action is picked while set; cleared by the body's Hit routine
  bool attackCool = false;     ///< raised while any cooldown runs
  float escapeCoolDownTime = 10;
  float attackCoolDownTime = 2;
  float roamCoolDownTime = 6;
  float idleCoolDownTime = 10;
  float seekCoolDownTime = 10;
  float sitCoolDownTime = 22;
  WaitSeconds esc, att, roa, idl, see, sit;  ///< the six cooldowns, made on creation
  Routine coolDownRoutine, attackCoolRoutine;
  int stealPercent = 0;        ///< percent per pass that an eating pigeon turns thief (with actionPercent)
  int actionPercent = 20;      ///< percent per pass to pick an action at all
  int seekProbability = 20;    ///< relative weights of the five actions
  int roamProbability = 20;
  int idleProbability = 5;
  int sitProbability = 10;
  int attackProbability = 50;
  std::vector<int> actionDice;  ///< the weights in the order seek, roam, idle, sit, attack; made on creation
  int attackPlayerPercent = 0;  ///< percent that an attack goes for a seen player rather than a pigeon
  std::vector<Ref<SceneObject>> visiblePlayers, visiblePigeons;  ///< seen this pass (storage reused)
  std::vector<Ref<SceneObject>> visibleItems;  ///< stays empty
  WaitSeconds ts;

  /// Stops both cooldowns, then runs two of `attackCoolDownTime`.
  void AttackCoolDown();
  /// Stops the running cooldowns.
  void StopCoroutines();
  /// Stores the handle and starts the routine.
  void RunCoroutine(Routine& cr, Task routine);
  /// Stops the routine if it runs.
  void QuitRoutine(Routine& cr);

  Task BrainLoop();
  /// Flees from the first bomb pigeon listed; true when the body now flees.
  bool DoBomb();
  void DoSeek();
  void DoRoam();
  void DoIdle();
  void DoSit();
  void DoAttack();
  /// A weighted draw: index i with probability values[i] / sum; -1 when no index qualifies.
  static int MultiDice(const std::vector<int>& values);
  /// Fills `output` with the live objects of `input` inside the view cone or close by.
  void TestVisible(std::vector<Ref<SceneObject>>& output, const std::vector<Ref<SceneObject>>& input);
  /// Starts a cooldown of `n` into `cor`.
  void DoCoolDown(WaitSeconds n, Routine& cor);
  /// Raises `*b`, waits `t`, lowers `*b`.
  Task CoolDown(bool* b, WaitSeconds t);

  void OnCreate() override;
  void OnActivate() override;

 private:
  void RestartCoolDown(WaitSeconds n);
  bool MatchRunning() const;
};

}  // namespace peck
