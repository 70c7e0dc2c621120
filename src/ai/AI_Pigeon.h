#pragma once
// The body of a computer-controlled pigeon: its state machine, its calm, food and fight states, and its
// reactions to hits, falls and the grandma's hands.

#include <cstdint>
#include <string_view>
#include <vector>

#include "match/Item.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/LayerMask.h"
#include "platform/Routine.h"
#include "platform/physics/RaycastHit.h"

namespace peck {

class AI_Info;
class AI_PathManager;
class AI_PigeonBrain;
class Animator;
class CapsuleCollider;
class EggShards;
class FrontHit;
class NavMeshAgent;
class PoolId;
class RayHit;
class Renderer;
class Rigidbody;
class SoundManager;

/// One pooled pigeon. Each state runs as one routine (the state routine), started only by `UpdateState`,
/// which stops the previous one first; the brain beside it picks actions while `think` is set and
/// `locked` is not. Hits make it tumble as a free physics body; it stands up when it comes to rest and
/// never dies: a knocked-out pigeon is stunned, sits and heals.
class AI_Pigeon : public Component {
 public:
  /// The pigeon's states, stored as 32-bit values in this order.
  enum class AIState : std::int32_t {
    Grabbed, Egg, Idle, Wander, Roam, Run, Sit, Return, Engage, Seek, Attack, Grab, Eat, Escape, Hit, Stun,
  };

  AI_Pigeon() = default;

  Ref<SceneObject> debugFlagA, debugFlagB;  ///< editor labels; no behaviour
  bool think = false;       ///< the brain may pick a new action; each state sets it
  bool locked = false;      ///< the brain leaves the pigeon alone; each state sets it
  bool isEgg = false;       ///< still an egg; set again on every deactivation
  bool dontWander = false;  ///< Idle never turns into Wander
  bool isSteal = false;     ///< an eating pigeon grabs its food on its next AI tick
  bool firstThrow = false;  ///< thrown by the grandma and not landed yet
  AIState state = AIState::Idle;  ///< current state; the starting state comes from scene data
  int hp = 3;               ///< health ceiling; surviving hits lower it for good
  Ref<NavMeshAgent> agent;
  Ref<Animator> anim;
  Ref<Rigidbody> rigid;     ///< dynamic only while tumbling
  Ref<CapsuleCollider> coll;  ///< its centre is the body's centre
  Ref<AI_PigeonBrain> brain;
  Ref<AI_Info> info;
  Ref<RayHit> rayHit;       ///< the pigeon's own hit record
  Ref<SceneObject> rotator;  ///< turned to aim an escape
  Ref<SceneObject> vector;   ///< marker ahead of `rotator`; escapes walk to it
  Ref<SceneObject> rootPosition;  ///< home marker: wander centre and Return goal (detached while active)
  Ref<SceneObject> rotationCenter;  ///< at the capsule's centre: the pivot for standing up
  Ref<SceneObject> hook;     ///< where carried food hangs
  Ref<Renderer> spark, stars, blink, eyebrows;
  Ref<EggShards> eggShards;  ///< the shell pieces shown when the egg breaks
  Ref<PoolId> poolId;
  std::vector<Ref<Renderer>> pigeonRend;  ///< the body; all share the first one's material copy
  std::vector<Ref<Renderer>> eggRend;
  Ref<SceneObject> shockWave;  ///< dust ring of a landing egg
  Ref<SceneObject> rotationWalkpivot, rotationWalktarget;  ///< circle walk of a rolling egg
  Ref<FrontHit> frontHit;
  Ref<SoundManager> sound;
  Ref<AI_PathManager> pathManager;  ///< the level's way-point loops, found on creation
  float recordedStrenght = 0;  ///< strength of the last hit, fall or throw
  float minScale = 0.75f, maxScale = 1;  ///< range of the random size
  float scaleDelay = 0.5f;   ///< seconds before growing in
  float timeStep = 0.1f;     ///< seconds of one AI tick
  float deathPlane = 0;      ///< height below which a tumbling pigeon is removed, metres
  float healTime = 2;        ///< seconds of healing per point
  int attackDamage = 1;
  float fallForce = 30;      ///< speed of a fall, m/s
  float throwForce = 10;     ///< strength recorded for a grandma throw
  float firstFallDelay = 1;  ///< seconds before an egg starts rolling
  float moveTreshold = 0.2f;  ///< metres per AI tick below which a walker counts as stuck
  float eggTimer = 5;        ///< seconds of rolling before an egg hatches
  float walkSpeed = 0, runSpeed = 0;  ///< agent speeds, m/s
  float walkDistance = 0;    ///< circle-walk radius and sampling range, metres
  float walkRange = 0;       ///< random spread of the circle-walk radius, metres
  float walkRotationDegrees = 0;  ///< degrees of circle per step
  int wanderProb = 2;        ///< percent per idle check to start wandering
  int extraIdleProb = 2;     ///< percent per check of scratching (idle) or yawning (sitting)
  float wanderRadius = 5;    ///< radius of wander points around `rootPosition`, metres
  float wanderMinimum = 2;   ///< least distance of a wander point from the pigeon, metres
  float hitTime = 0.5f;      ///< floor time after which a tumbling pigeon may recover, seconds
  float verticalHitFactor = 0, verticalHitFactorStun = 0;  ///< upward launch per strength
  float velocityTreshold = 0, angularVelocityTreshold = 0;  ///< at-rest speeds (m/s, rad/s)
  float velocityRebounce = 6;  ///< speed above which a tumbling pigeon hits what it bumps, m/s
  float rebounceCap = 10;      ///< speed scale of rebound hits, m/s
  float stunTime = 2;
  float stunHitFactor = 1.5f;  ///< read by no operation
  float returnTime = 0.2f;     ///< speed factor of standing up
  float minHitTime = 0;        ///< seconds of tumbling before any recovery test
  float invincibilityTime = 0;  ///< seconds a hit pigeon ignores ordinary hits
  float actionDistance = 8;    ///< arrival factor on the stopping distance; the brain's noticing factor
  float actionRange = 2.5f;    ///< grab reach (m); eating reach as a factor on the stopping distance
  float attackRange = 3.5f;    ///< peck reach, metres
  float attackDistance = 2;    ///< stand-off from the target while engaging, metres
  float lookSpeed = 0;         ///< turning speed while watching a target
  float grabDelay = 0, grabRecoil = 0;
  float attackForce = 0;
  float attackDelay = 0, attackRecoil = 0;
  float engageMaxDistance = 0, seekMaxDistance = 0;  ///< give-up distances, metres
  float escapeDistance = 0;    ///< threat distance for fleeing, metres
  LayerMask terrainMask;       ///< what counts as floor
  LayerMask enemyMask;         ///< what a tumbling pigeon can bump
  float eatTime = 5;           ///< seconds of eating per bite
  float blinkDelay = 0, blinkHold = 0;  ///< engage glint: wait before it, time shown
  int shitPercent = 0, crumbPercent = 0;  ///< percent chances of a dropping and a crumb per hit
  Vector3 currentDestination{};  ///< last destination given to the agent
  std::vector<Ref<SceneObject>> wayPoints;  ///< the loop this pigeon roams, chosen on activation
  int indexA = 0, indexB = 0;  ///< current stretch of the loop
  bool pathDirection = false;  ///< true: the goal is `indexA`; false: `indexB`
  bool isFloor = false;        ///< touching something of `terrainMask`
  int hitClip = 0;             ///< last hit variant, 0 or 1
  float randomScale = 0;       ///< this pigeon's size
  bool invincible = false;
  bool didRegister = false;    ///< listed in another pigeon's followers
  float healTimer = 0;
  Routine stateRoutine, healRoutine, invincibleRoutine, watchRoutine;
  bool isObstacle = false;     ///< read by no operation
  /// The claimed eating place (inside the food's `radials`, valid while `slotOwner` exists), or null.
  Item::RadialSlot* slotSubscription = nullptr;
  bool hasSlot = false;
  bool fromRun = false;        ///< Roam goes on along the stretch Run left
  WaitSeconds ts, sca, ffd, stu, bld, blh, atd, atr, grd, grr, mht, inv;  ///< made on creation
  Vector3 prevPos{}, tp{};
  Ref<Item> itm;                            ///< the food being sought
  std::vector<Item::RadialSlot> freeRadials;  ///< copies of its free places (reused storage)
  Vector3 prevP{};
  Ref<Item> it;                             ///< the food being eaten
  float eat = 0;                            ///< eating clock
  Ref<RayHit> rah;                          ///< hit record of the food being eaten
  RaycastHit ht;                            ///< the bite being delivered
  float counterTime = 0;                    ///< floor time while tumbling
  bool expiredTime = false, isRecovery = false, recovered = false;
  Ref<SceneObject> shit, crumb;             ///< last dropping and crumb placed
  float ranscale = 0;                       ///< size of the last dropping
  RaycastHit shithit;                       ///< ground found under the pigeon for a dropping

  /// Consecutive failed stuck tests after which a walker stops going for a goal it cannot reach.
  static constexpr int kGiveUpTicks = 30;
  /// The pigeon's sound (an entry of its SoundManager) that loops while it is stunned.
  static constexpr int kStunnedSound = 12;

  // ---- State dispatch and body modes ----

  /// The only way to change state: with `force`, or a state other than the current one, stops the state
  /// and watch routines, sets the body mode and starts the new state's routine; then, always, updates the
  /// marks and gives back followers and eating places the new state no longer needs.
  void UpdateState(AIState s, bool force = false);
  /// Agent off, body kinematic.
  void SetStatic();
  /// Agent on, body kinematic.
  void SetAgent();
  /// Agent off, body dynamic: it tumbles.
  void SetPhysical();
  /// Shows the body's or the egg's renderers; the front trigger remembers only once hatched.
  void EggTest();
  /// Makes the egg whole and hidden again.
  void RepairEgg();
  /// The shell bursts and the pigeon shows (sound 3).
  void BreakEgg();
  /// The stuck test: moved less than `treshold` since `previousPosition` rerolls the avoidance priority.
  void MoveMeter(Vector3 previousPosition, float treshold);
  /// Stops the state routine and the watch routine.
  void StopCoroutines();
  /// Stores the handle and starts the routine.
  void RunCoroutine(Routine& cr, Task routine);
  /// Stops the routine if it runs.
  void QuitRoutine(Routine& cr);
  /// Back to the pool: the home marker comes back under the pigeon, anything carried is let go.
  void Remove();

  // ---- Food and fight ----

  /// The peck at `info.selectedActor` (sound 5); true when it was on and within `attackRange`.
  bool DoAttack();
  /// Snatches `info.selectedObject` when it is on, free and within `actionRange` (sound 7).
  bool DoGrab();

  // ---- Hits (hook entry points) ----

  /// Reaction to the hit in the own record (ignored while invincible unless forced).
  void CallHit();
  /// A rolling egg ran something over: it breaks and tumbles back.
  void CallFrontHit();
  /// Trips and tumbles without being hit.
  void CallFall();
  /// Held still by the grandma.
  void CallGrabbed();
  /// Thrown by the grandma (she sets the launch velocity).
  void CallThrow();

  // ---- State routines ----
  Task Egg();
  Task Idle();
  Task Wander();
  Task Roam();
  Task Run();
  Task Sit();
  Task Return();
  Task Engage();
  Task Seek();
  Task Attack();
  Task Grab();
  Task Eat();
  Task Escape();
  Task Hit();
  Task Stun();
  /// Turns toward `go` every frame while it exists and the state is still `s`.
  Task Watch(Ref<SceneObject> go, AIState s);
  Task Invincibility();
  Task AutoHeal();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnContactEnter(const Collision& contact) override;
  void OnContactStay(const Collision& contact) override;
  void OnContactExit(const Collision& contact) override;

 private:
  Task ScaleDelay();
  Task BuildRoutine(AIState s);
  void Trigger(std::string_view name);
  void PlaySound(int index, float value = 0);
  void StopSound(int index);
  /// Takes itself out of the followers of the pigeon it chased.
  void Unregister();
  /// Gives back the claimed eating place when the food and its place are still on.
  void ReleaseSlot();
  /// The claimed place's marker, or nullptr when the food is gone.
  SceneObject* SlotObject() const;
  /// Sends the agent to `destination` and records it.
  void WalkTo(Vector3 destination);
  /// A dropping under the pigeon and a crumb beside it, by their percent rolls.
  void LeaveDroppings();
  bool OutOfLevel() const;

  /// Whether the walker has failed the stuck test on every tick for `kGiveUpTicks` ticks: its goal cannot be
  /// reached (covered by an obstacle, off the surface's reach), and rerolling priorities will not help.
  bool GivingUp() const { return stuckTicks >= kGiveUpTicks; }

  Ref<Item> slotOwner;  ///< the food whose ring holds `slotSubscription`
  int walkDirection = 1;
  int stuckTicks = 0;   ///< consecutive failed stuck tests in the current state
};

}  // namespace peck
