#pragma once
// The grandma at the edge of the play area: she chooses what to throw and where, holds it, looks up and
// throws it on a ballistic arc that lands on a point of a throw zone after a fixed flight time.

#include <array>
#include <vector>

#include "match/LevelKnowledge.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Routine.h"

namespace peck {

class Animator;
class GrandmaHead;
class GrandmaItem;
struct ObjectPoolItem;
class ObjectPooler;
class Renderer;
class SceneObject;
class SoundManager;
class UI_Scaler;

/// Throws for the whole match once Begin is called (wired to the match start). The longer the match has
/// run, the more the odds of each kind move from its start to its end weight and the hold time from its
/// start to its end value; bread is kept in play and thrown near a player short of time, enemies go to the
/// zone with the fewest enemies and pickups to the zone with the fewest pickups.
class AI_Grandma : public Component {
 public:
  /// One throwable kind: its pool, its weights, and what she shows while she holds it.
  class ThrowItem {
   public:
    /// Position of the kind's pool in the level's pooler.
    int index = 0;
    /// Current weight in the draw; recomputed each idle step.
    int ratio = 0;
    /// Weight at the match start, and from the match's `startTime` seconds on.
    int startRatio = 0;
    int endRatio = 0;
    /// The logo over her head while this kind is chosen.
    Ref<UI_Scaler> logo;
    /// Her hand point for this kind.
    Ref<SceneObject> grabPosition;
    /// Her face while this kind is chosen.
    Ref<Renderer> face;
    /// The level's pooler; set on her first frame.
    Ref<ObjectPooler> op;

    /// Whether the kind's pool may hand one out: it may grow, or it owns more copies than are out.
    bool Availability() const;
    /// `ratio` = the weight between start and end at the match's progress, truncated toward zero.
    void IncreaseRatio();
    /// A copy from the kind's pool, still inactive; nullptr when the pool is exhausted.
    SceneObject* GetItem();
    /// The kind's pool in the level's pooler, or nullptr when there is no such pool.
    ObjectPoolItem* Pool() const;

    static void Describe(RecordBuilder<ThrowItem>& record);
  };

  /// An entry of the weighted draw: a position in `throwItems` and its weight.
  class ListItem {
   public:
    int index = 0;
    int ratio = 0;
    ListItem() = default;
    ListItem(int id, int r) : index(id), ratio(r) {}
  };

  /// Period of the decision loop, seconds.
  float timeStep = 0.25f;
  /// Scratch list of the weighted draw.
  std::vector<ListItem> diceElements;
  /// The six throwable kinds.
  ThrowItem bread, pigeon, bomb, kick, punch, clock;
  /// The six kinds in the order bread 0, pigeon 1, bomb 2, kick 3, punch 4, clock 5; built on first frame.
  std::array<ThrowItem*, 6> throwItems{};
  /// Position in `throwItems` of the kind put in her hand on first frame.
  int firstItem = 0;
  /// Her body animation: triggers "equip" and "throw".
  Ref<Animator> anim;
  /// Her head; she sets its gaze.
  Ref<GrandmaHead> grandmaHead;
  /// The hand point where a held thing hangs and from which it is thrown; each throw decision replaces it
  /// by the kind's `grabPosition`.
  Ref<SceneObject> throwPosition;
  /// Moved to each new target point.
  Ref<SceneObject> swapPoint;
  /// Her sound set: 0 the throw.
  Ref<SoundManager> sound;
  /// Her three faces; exactly the chosen one is shown.
  Ref<Renderer> faceNeutral, faceEvil, faceKiss;
  /// The six logos over her head; exactly the chosen one is shown.
  Ref<UI_Scaler> logoBomb, logoBoot, logoEgg, logoGlove, logoBread, logoClock;
  /// At or below this remaining time (seconds) bread goes to the zone nearest to the player.
  int lowPlayerTime = 30;
  /// At or below this remaining time (seconds) she throws bread whenever bread is available.
  int criticalPlayerTime = 10;
  /// Flight time of every throw, seconds.
  float throwTime = 4;
  /// Current hold time of a drawn kind, seconds; recomputed each idle step.
  float holdTime = 0;
  /// Hold time at the match start, and from the match's `startTime` seconds on.
  float startHoldTime = 0;
  float stopHoldTime = 0;
  /// Pause after each throw, seconds.
  float recoilTime = 0;
  /// Divisor of the two hold phases: `time` / (10 − lookUpTime) looking at the player, then
  /// `time` / lookUpTime looking up. Must lie strictly between 0 and 10.
  float lookUpTime = 8;
  /// Pause after taking a new thing in hand, seconds.
  float equipDelay = 0.5f;
  /// The zone of the last target; zone 0 on first frame.
  const LevelKnowledge::ThrowZone* lastThrowZone = nullptr;
  /// The current target point.
  Vector3 target{};
  /// The thing in her hand; empty after a throw.
  Ref<SceneObject> equippedItem;
  /// Its grab and throw handle.
  Ref<GrandmaItem> equippedAi;
  /// The level knowledge; set on first frame.
  Ref<LevelKnowledge> know;
  /// True while a throw cycle runs.
  bool cycling = false;
  /// A request to cut the current hold short.
  bool cancelHold = false;
  /// The running throw cycle.
  Routine throwCycleRoutine;
  /// Waits of `timeStep`, `equipDelay` and `recoilTime`, made once on first frame.
  WaitSeconds ts, eq, rt;
  /// The kind of the last weighted draw.
  ThrowItem* targetItem = nullptr;
  /// Scratch values of the weighted draw: weight sum, drawn number, running sum.
  int total = 0, cursor = 0, subcounter = 0;
  /// Countdown of the current hold phase, seconds.
  float lookupTimer = 0;

  /// Starts the decision loop (wired to the match start).
  void Begin();

  /// The leading player (largest remaining time; the earliest among equals), re-measured; nullptr with none.
  LevelKnowledge::Players* GetFirstPlayer();
  /// The trailing player (smallest remaining time; the latest among equals), re-measured.
  LevelKnowledge::Players* GetLastPlayer();
  /// The zone nearest to `pl` by its last measured distances; the latest among equals.
  const LevelKnowledge::ThrowZone* GetNearestToPlayer(const LevelKnowledge::Players& pl) const;
  /// A random zone other than zone 0 and other than the last target's zone where possible.
  const LevelKnowledge::ThrowZone* GetRandomZoneButFirst();
  /// Picks a random point of `tz` on the walkable surface as the target.
  void SetTarget(const LevelKnowledge::ThrowZone* tz);
  /// Shows the kind's face and logo, takes its hand point and chooses the target by the kind's rules.
  void ThrowRules(ThrowItem* kind);
  /// The weighted draw over `list`; nullptr (and an error) when the list is empty.
  ThrowItem* Multidice(const std::vector<ListItem>& list);
  /// Starts a throw cycle unless one runs.
  void StartCycle(float time, ThrowItem* kind, bool equip);
  /// Takes a copy of the kind in hand.
  void EquipItem(ThrowItem* kind);
  /// Throws the thing in hand at `target`.
  void Shoot();
  void SetFace(const Renderer* r);
  void SetLogo(const UI_Scaler* r);
  /// The launch velocity from `from` to `to` in `flightTime` seconds under gravity `g` (negative, m/s²).
  static Vector3 LaunchVelocity(Vector3 from, Vector3 to, float flightTime, float g);
  /// How far the match has run: 0 at the start, 1 from the match's `startTime` seconds on.
  static float MatchProgress();

  void OnFirstFrame() override;

 private:
  Task AILoop();
  Task ThrowCycle(float time, ThrowItem* kind, bool equip);
  /// The leading player's record, not re-measured; nullptr with none.
  LevelKnowledge::Players* Leader() const;
  /// Turns her head to the leading player without re-measuring.
  void LookAtLeader();
  /// Whether no copy of the bread pool is out.
  bool NoBreadOut() const;
};

}  // namespace peck
