#pragma once
// The bomb pigeon: a walking bomb with a fuse. It lands with a shock wave, walks in circles or after whoever
// hit it, flashes faster as its fuse burns, swells and explodes with a blast that walls and ground shield.

#include <vector>

#include "platform/Component.h"
#include "platform/LayerMask.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

class AI_Info;
class Animator;
class CenterOfMass;
class InertiaTensor;
class NavMeshAgent;
class NavMeshObstacle;
class PoolId;
class RayHit;
class Renderer;
class Rigidbody;
class SceneObject;
class SoundManager;
class SphereCollider;

/// On the bomb pigeon's root, beside its body, sphere collider, agent, obstacle, hit record, enemy facts,
/// animation controller, sound set, inertia and centre-of-mass set-ups and pool registration. Each state runs
/// one routine; the fuse countdown runs beside them and no state change stops it.
class AI_Bomb : public Component {
 public:
  enum class AIState { Grabbed = 0, Idle = 1, Hit = 2, Walk = 3, Seek = 4, Explode = 5 };

  /// Current state; scene data sets the starting state of a placed bomb.
  AIState state = AIState::Grabbed;
  /// The two neck segments that shrink as the fuse burns.
  Ref<SceneObject> neck1, neck2;
  /// The part that swells with each flash and at the explosion.
  Ref<SceneObject> bombScaler;
  /// The body's renderers: material 0 carries "_flashfactor" and "_flashcolor", material 1 "_flash".
  std::vector<Ref<Renderer>> bombRenderer;
  /// The burning-fuse spark.
  Ref<Renderer> fuseSpark;
  /// The fizzing shown while the explosion winds up.
  Ref<SceneObject> fuzz;
  /// The explosion effect (a child).
  Ref<SceneObject> explosion;
  /// The landing shock wave (a child until the first bounce).
  Ref<SceneObject> shockWave;
  Ref<PoolId> poolId;
  /// Triggers "walk", "hit", "land", "explode".
  Ref<Animator> anim;
  Ref<Rigidbody> rigid;
  Ref<NavMeshAgent> agent;
  Ref<SphereCollider> coll;
  /// Pivot for standing up again; placed at the collider's centre on creation.
  Ref<SceneObject> rotationCenter;
  /// The hit record through which hits arrive.
  Ref<RayHit> rayHit;
  /// The hit spark shown by the hit flash.
  Ref<Renderer> spark;
  /// On while the bomb is not walking.
  Ref<NavMeshObstacle> obstacle;
  /// `selectedActor`: whoever last hit the bomb.
  Ref<AI_Info> info;
  /// Custom inertia and centre of mass applied on landing.
  Ref<InertiaTensor> tensor;
  Ref<CenterOfMass> massCenter;
  /// The run-over trigger in front of the bomb; on only while walking or seeking.
  Ref<SceneObject> frontTrigger;
  /// Sounds: 1 contact (value = speed), 2 thrown, 3 hit, 4 fuse lit, 5 explosion wind-up, 6 flash beep.
  Ref<SoundManager> sound;
  /// Pivot and target of the circle walk.
  Ref<SceneObject> rotationWalkpivot, rotationWalktarget;
  /// Period of the seek step and the pause before the scorch mark, seconds.
  float timeStep = 0.25f;
  /// Height below which the bomb counts as lost, metres.
  float deathPlane = -5;
  /// Flash colour while the fuse burns, and the colour at the explosion.
  Color flashColor{1, 0, 0, 1};
  Color explodeColor{1, 1, 1, 1};
  /// Extra scale of `bombScaler` at full flash.
  float bumpScaleFactor = 0.2f;
  /// One flash: flash factor over curve time.
  ValueCurve flashCurve;
  /// The fuse is lit by the first hit instead of by the throw.
  bool igniteOnHit = false;
  /// What the blast strikes.
  LayerMask explosionMask;
  /// Walls: shield from the blast; end the first-throw landing on contact.
  LayerMask wallMask;
  /// Blast strength over normalised distance.
  ValueCurve explosionDecay;
  /// Burn time of the fuse, pause between lighting and burning, wind-up before the explosion effect and
  /// pause between the effect and the blast, seconds.
  float time = 5;
  float restTime = 0;
  float explosionHold = 0.5f;
  float explosionDelay = 0.1f;
  /// Blast radius (metres), strength and damage, and the blast's aim offset (metres).
  float explosionRadius = 4;
  float explosionStrenght = 10;
  int explosionDamage = 3;
  float verticalOffset = 0;
  /// Ground: floor contacts, the landing and scorch-mark rays; shields from the blast.
  LayerMask terrainMask;
  /// Circle-walk radius and the walk's sampling range; random spread of the radius; turn per step.
  float walkDistance = 2;
  float walkRange = 1;
  float walkRotationDegrees = 30;
  /// What a flying bomb strikes on contact.
  LayerMask enemyMask;
  /// Floor time after which a knocked bomb recovers, and the pause before it starts checking, seconds.
  float hitTime = 2;
  float minHitTime = 0.02f;
  /// The bomb gives up a chase beyond this distance, metres.
  float maxSeekDistance = 10;
  /// Speed of standing up, and the upward share of a knock.
  float returnTime = 5;
  float verticalHitFactor = 0.5f;
  /// A knocked bomb on the floor below both thresholds recovers (radians per second, metres per second).
  float angularVelocityTreshold = 1;
  float velocityTreshold = 0.5f;
  /// Least speed for a flying bomb to strike an enemy, and the speed at which a strike has half the
  /// recorded strength, metres per second.
  float velocityRebounce = 2;
  float rebounceCap = 4;
  /// Invincibility to unforced hits after a hit, and the longest chase, seconds.
  float invincibilityTime = 0.5f;
  float seekTime = 6;
  /// Strength recorded for a thrown bomb's rebound strikes.
  float fallForce = 5;
  /// Floor contacts of a thrown bomb before it lands.
  int firstBounces = 2;
  /// Strength of the bomb's own rebound strikes.
  float recordedStrenght = 0;
  /// Touching the ground.
  bool isFloor = false;
  /// Unforced hits are ignored.
  bool invincible = false;
  /// Thrown by the grandma and not yet landed.
  bool firstThrow = false;
  /// `igniteOnHit` for the current life; cleared when a hit lights the fuse.
  bool localIgniteOnHit = false;
  /// The explosion effect's local position, kept on creation.
  Vector3 explosionPosition{};
  Routine stateRoutine, invincibleRoutine;
  /// Waits of `restTime`, `timeStep`, `explosionHold`, `minHitTime`, `explosionDelay`, `invincibilityTime`.
  WaitSeconds rest, ts, hold, min, exp, invul;
  /// Current flash factor; a flash is in progress; current fuse-segment scale.
  float eval = 0;
  bool flashing = false;
  Vector3 scaling{1, 1, 1};
  /// Fuse time burnt and current flash-curve time, seconds.
  float t = 0, f = 0;
  /// Scratch: the chase target.
  Vector3 hit{};
  /// Chase time so far, seconds.
  float ti = 0;

  /// Changes the state and starts its routine; nothing when `s` is the state and `force` is false.
  void UpdateState(AIState s, bool force);
  /// The grandma takes the bomb in hand.
  void CallGrab();
  /// The grandma throws it: the fuse starts burning (unless it waits for a hit) and it flies.
  void CallThrow();
  /// A hit delivered through the hit record.
  void CallHit();
  /// Gives the bomb back to its pool.
  void Remove();
  /// Parents `own` under the bomb.
  void Reparent(SceneObject* own);

  void OnCreate() override;
  void OnActivate() override;
  void OnContactEnter(const Collision& contact) override;
  void OnContactStay(const Collision& contact) override;
  void OnContactExit(const Collision& contact) override;

 private:
  /// Floor contacts begun so far: a thrown bomb counts its bounces by them.
  int floorTouches_ = 0;

  void SetupGrabbed();
  void StartFuse(bool withRest);
  /// The collider's centre in world space.
  Vector3 ColliderCentre() const;
  float ColliderRadius() const;
  void FirstBounce();
  void Land();
  bool IsLost() const;
  void SetFrontTrigger(bool on);
  /// Stops the agent if it walks, and switches it off.
  void StopAgent();
  /// The walking set-up of the circle walk and the chase: "walk", obstacle off, agent on, body kinematic,
  /// front trigger on.
  void StartWalking();
  /// Both neck segments to `scale`.
  void SetNeckScale(Vector3 scale);
  void PlaySound(int index, float value);
  /// "_flashfactor" on every body renderer's material 0.
  void SetFlashFactor(float value);

  Task HitRecover();
  Task Walk();
  Task Seek();
  Task Explode();
  Task ExplosionCountDown(bool withRest);
  Task Invincibility();
};

}  // namespace peck
