/*
 * Drives one bomb pigeon from hand to blast. UpdateState stores the state and starts its routine;
 * the routines hand on by themselves, HitRecover to Walk or Seek, Seek to Walk. Outside events
 * come in through CallGrab, CallThrow and CallHit, while physics contacts set `isFloor` and
 * `floorTouches_`, which HitRecover polls. The fuse runs beside all this and ends in Explode.
 * `firstThrow` decides whether HitRecover counts bounces or waits for a knocked bomb to slow down.
 */
#include "grandma/AI_Bomb.h"

#include <algorithm>
#include <cmath>

#include "ai/AI_Info.h"
#include "ai/AI_Methods.h"
#include "audio/SoundManager.h"
#include "common/CenterOfMass.h"
#include "common/InertiaTensor.h"
#include "common/ObjectPooler.h"
#include "common/PoolId.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/Renderer.h"
#include "player/RayHit.h"

namespace peck {
namespace {

// Gives null for a missing renderer as well as for a slot beyond its materials, so a body with one
// material simply skips the slot 1 effects.
Material* Slot(Renderer* r, std::size_t slot) {
  if (!r) return nullptr;
  const std::vector<Material*>& own = r->materials();
  return slot < own.size() ? own[slot] : nullptr;
}

void SetOn(Ref<SceneObject>& object, bool on) {
  if (SceneObject* o = object.Get()) o->SetActive(on);
}

}  // namespace

// ---- Life ----

void AI_Bomb::OnCreate() {
  if (NavMeshAgent* a = agent.Get()) a->avoidancePriority = Random::Range(1, 101);
  if (SceneObject* e = explosion.Get()) explosionPosition = e->transform().LocalPosition();
  if (SceneObject* pivot = rotationCenter.Get()) pivot->transform().SetPosition(ColliderCentre());
  // The waits are built once from the fields, so a delay changed later does not reach them;
  // `hitTime`, `seekTime` and `time` are read afresh as the routines run.
  rest = WaitSeconds{restTime};
  ts = WaitSeconds{timeStep};
  hold = WaitSeconds{explosionHold};
  min = WaitSeconds{minHitTime};
  exp = WaitSeconds{explosionDelay};
  invul = WaitSeconds{invincibilityTime};
  AI_Methods::PrepareFlash(bombRenderer, spark);
}

// Prepares a pooled bomb for its next life: Explode hid the renderers and set both flash values,
// the fuse shrank the neck, walking turned the agent and front trigger on. `floorTouches_` needs
// no reset, because HitRecover compares it with a snapshot.
void AI_Bomb::OnActivate() {
  for (Ref<Renderer>& body : bombRenderer) {
    Renderer* r = body.Get();
    if (!r) continue;
    r->SetEnabled(true);
    if (Material* m = Slot(r, 0)) m->SetFloat("_flashfactor", 0);
    if (Material* m = Slot(r, 1)) m->SetInt("_flash", 0);
  }
  if (SceneObject* e = explosion.Get()) {
    e->SetActive(false);
    e->transform().SetLocalPosition(explosionPosition);
  }
  SetNeckScale(Vector3::One());
  if (Renderer* s = fuseSpark.Get()) s->SetEnabled(false);
  SetOn(fuzz, false);
  isFloor = false;
  invincible = false;
  // A working copy: the hit that lights the fuse clears it, and the setting must survive for the
  // next life.
  localIgniteOnHit = igniteOnHit;
  if (Rigidbody* body = rigid.Get()) body->isKinematic = true;
  if (NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
  if (NavMeshObstacle* o = obstacle.Get()) o->SetEnabled(false);
  SetFrontTrigger(false);
  // Forced, since `state` already has this value and an unforced call would return at once. A bomb
  // that came through Remove starts as Grabbed, a placed one in its scene state.
  UpdateState(state, true);
}

// Sets the state directly because no routine is to start. HitRecover calls this from inside its
// own routine and returns straight afterwards.
void AI_Bomb::Remove() {
  state = AIState::Grabbed;
  StopAllRoutines();
  AI_Methods::EnemyDeactivate(&sceneObject(), poolId ? poolId->poolId : -1, rotationWalkpivot.Get(), nullptr);
}

void AI_Bomb::Reparent(SceneObject* own) {
  if (own) own->transform().SetParent(&transform(), true);
}

// ---- States ----

void AI_Bomb::UpdateState(AIState s, bool force) {
  if (s == state && !force) return;
  state = s;
  switch (s) {
    case AIState::Grabbed: SetupGrabbed(); break;
    case AIState::Idle: break;
    // Hit and Explode interrupt, so they first stop the state routine and the invincibility timer.
    // Walk and Seek do not: they are entered on activation or from the tail of the routine that
    // hands over, which would be stopping itself.
    case AIState::Hit:
      StopRoutine(stateRoutine);
      StopRoutine(invincibleRoutine);
      stateRoutine = StartRoutine(HitRecover());
      break;
    case AIState::Walk: stateRoutine = StartRoutine(Walk()); break;
    case AIState::Seek: stateRoutine = StartRoutine(Seek()); break;
    case AIState::Explode:
      StopRoutine(stateRoutine);
      StopRoutine(invincibleRoutine);
      stateRoutine = StartRoutine(Explode());
      break;
  }
}

void AI_Bomb::SetupGrabbed() {
  if (NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
  if (Rigidbody* body = rigid.Get()) body->isKinematic = true;
  if (SphereCollider* c = coll.Get()) c->SetEnabled(false);
  if (NavMeshObstacle* o = obstacle.Get()) o->SetEnabled(false);
}

// Stops no routine: Walk, Seek and the checking loop of HitRecover test `state` and end by
// themselves once it is Grabbed.
void AI_Bomb::CallGrab() {
  if (state == AIState::Grabbed) return;
  state = AIState::Grabbed;
  SetupGrabbed();
}

void AI_Bomb::CallThrow() {
  PlaySound(2, 0);
  Rigidbody* body = rigid.Get();
  if (body) {
    // The flight uses the body's own centre of mass and inertia; the custom ones go on with a hit
    // in flight or with Land.
    body->ResetCenterOfMass();
    body->ResetInertiaTensor();
  }
  // Shields the bomb from unforced hits until FirstBounce. `firstThrow` must be set before the
  // state change, because HitRecover reads it to leave out GotHit: no hit started this flight.
  invincible = true;
  firstThrow = true;
  recordedStrenght = fallForce;
  // A kinematic body takes no velocity, so this has to come before the launch velocity, which
  // AI_Grandma::Shoot sets after its throw call.
  if (body) body->isKinematic = false;
  StopAgent();
  if (NavMeshObstacle* o = obstacle.Get()) o->SetEnabled(true);
  if (SphereCollider* c = coll.Get()) c->SetEnabled(true);
  if (!localIgniteOnHit) StartFuse(true);
  UpdateState(AIState::Hit, false);
}

void AI_Bomb::CallHit() {
  const RayHit* record = rayHit.Get();
  // Once it has begun to explode nothing stops it.
  if (!record || state == AIState::Explode) return;
  // A hit with `force` gets through the invincibility; others are dropped before they can light
  // the fuse or change the target.
  if (invincible && !record->force) return;
  // A hit in flight ends the throw early: HitRecover will then apply the knock and wait for the
  // bomb to slow down instead of counting bounces.
  if (firstThrow) {
    if (InertiaTensor* i = tensor.Get()) i->SetTensor();
    if (CenterOfMass* c = massCenter.Get()) c->SetCenterOfMass();
    firstThrow = false;
  }
  if (localIgniteOnHit) {
    StartFuse(false);
    localIgniteOnHit = false;
  }
  if (Animator* a = anim.Get()) a->SetTrigger("hit");
  StartRoutine(AI_Methods::ShaderFlash(0.2f, bombRenderer, spark, 2));
  recordedStrenght = record->rayStrenght;
  PlaySound(3, 0);
  // A hit without a caller keeps the former target, so the bomb may still go after whoever hit it
  // before.
  if (SceneObject* caller = record->caller.Get())
    if (AI_Info* i = info.Get()) i->selectedActor = caller;
  // Forced, so that a hit during recovery starts the recovery over again.
  UpdateState(AIState::Hit, true);
  // Started after the state change, since entering Hit stops `invincibleRoutine` and would end a
  // timer started earlier.
  invincibleRoutine = StartRoutine(Invincibility());
}

Task AI_Bomb::Invincibility() {
  invincible = true;
  co_await invul;
  invincible = false;
}

// ---- Knock and recovery ----

Task AI_Bomb::HitRecover() {
  // Forgets contact from before the knock; OnContactStay sets the flag again if the bomb still
  // touches the ground.
  isFloor = false;
  StopAgent();
  if (NavMeshObstacle* o = obstacle.Get()) o->SetEnabled(true);
  if (Rigidbody* body = rigid.Get()) body->isKinematic = false;
  SetFrontTrigger(false);
  int bouncesLeft = firstBounces;
  bool bounceFired = false;
  if (!firstThrow) AI_Methods::GotHit(rayHit.Get(), rigid.Get(), verticalHitFactor);
  float floorTime = 0;
  // The loop has three phases. At first the bomb moves freely until it qualifies for recovery.
  // Once its floor time reaches `hitTime` it is `expired` and qualifies at its next floor check.
  // When `recovering`, it waits for ground contact, turns kinematic and leaves the loop.
  bool expired = false, recovering = false;
  // Taken before the wait, so a contact during `min` still counts as a bounce.
  int countedTouches = floorTouches_;
  co_await min;

  while (true) {
    if (state != AIState::Hit) co_return;
    Rigidbody* body = rigid.Get();
    if (recovering) {
      if (isFloor) {
        if (body) body->isKinematic = true;
        break;
      }
      // Land made the body kinematic; without floor contact it is set free again to fall until it
      // touches.
      if (body) body->isKinematic = false;
    } else if (!expired) {
      if (isFloor) {
        floorTime += Time::DeltaTime();
        if (floorTime >= hitTime) expired = true;
      }
      if (!firstThrow) {
        // Both speeds must be low at once: with the default thresholds a bomb turning at 0.8 rad/s
        // but sliding at 0.6 m/s keeps waiting.
        if (isFloor && body && body->angularVelocity.Magnitude() < angularVelocityTreshold &&
            body->velocity.Magnitude() < velocityTreshold)
          recovering = true;
      } else if (floorTouches_ != countedTouches) {
        // A new floor contact since the last check (a bounce may begin and end between two checks).
        countedTouches = floorTouches_;
        // Contacts between two checks count as one bounce, however many they are. With
        // `firstBounces` 2 the first leaves 1 and sends out the shock wave, and the second leaves
        // 0 and lands the bomb.
        --bouncesLeft;
        if (!bounceFired) {
          FirstBounce();
          bounceFired = true;
        }
        if (bouncesLeft <= 0) {
          recovering = true;
          Land();
        }
      }
    } else if (isFloor) {
      // Speed and bounce count no longer matter here, but a thrown bomb still needs Land to place
      // it on the ground.
      recovering = true;
      if (firstThrow) Land();
    }
    if (IsLost()) {
      Remove();
      co_return;
    }
    co_await NextFrame{};
    co_await NextFrame{};
  }

  // Stand up about the collider's centre, then walk on: after the hitter when there is one.
  while (!AI_Methods::ReturnStraight(&sceneObject(), returnTime, rotationCenter ? rotationCenter->transform().Position()
                                                                                 : ColliderCentre()))
    co_await NextFrame{};
  // The obstacle goes off before the agent comes on, so that the agent does not start inside its
  // own obstacle.
  if (NavMeshObstacle* o = obstacle.Get()) o->SetEnabled(false);
  if (NavMeshAgent* a = agent.Get()) a->SetEnabled(true);
  const AI_Info* facts = info.Get();
  UpdateState(facts && facts->selectedActor ? AIState::Seek : AIState::Walk, false);
}

void AI_Bomb::FirstBounce() {
  // The wave starts at the lowest point of the sphere, upright whatever the bomb's spin, and is
  // detached so that it stays at the impact while the bomb bounces on.
  if (SceneObject* wave = shockWave.Get()) {
    Transform& t = wave->transform();
    t.SetPosition(ColliderCentre() - Vector3{0, ColliderRadius(), 0});
    t.SetRotation(Quaternion::Identity());
    t.SetParent(nullptr, true);
    wave->SetActive(true);
  }
  invincible = false;
}

void AI_Bomb::Land() {
  if (Rigidbody* body = rigid.Get()) body->isKinematic = true;
  if (Animator* a = anim.Get()) a->SetTrigger("land");
  const Vector3 centre = ColliderCentre();
  const float radius = ColliderRadius();
  RaycastHit ground;
  // The ray starts at the centre and is two radii long, so it finds ground up to one radius below
  // the sphere. On a miss the bomb stays where it is.
  if (Physics::Raycast(centre, Vector3::Down(), ground, 2 * radius, terrainMask, QueryTriggerInteraction::Ignore)) {
    // The collider sphere comes to rest on the ground point.
    const Vector3 position = transform().Position();
    // With the root at height 1.0, the centre at 1.3, radius 0.3 and ground at 0.9, the root goes
    // to 0.9 + 1.0 - 1.3 + 0.3 = 0.9. That puts the centre at 1.2, one radius above the ground.
    transform().SetPosition(ground.point + Vector3{0, position.y - centre.y + radius, 0});
  }
  firstThrow = false;
  if (InertiaTensor* i = tensor.Get()) i->SetTensor();
  if (CenterOfMass* c = massCenter.Get()) c->SetCenterOfMass();
}

bool AI_Bomb::IsLost() const {
  const Vector3 p = transform().Position();
  return p.y < deathPlane || std::fabs(p.x) > 1000 || std::fabs(p.z) > 1000 || p.y > 1000;
}

// ---- Contacts ----

void AI_Bomb::OnContactEnter(const Collision& contact) {
  const Rigidbody* body = rigid.Get();
  const float speed = body ? body->velocity.Magnitude() : 0;
  PlaySound(1, speed);
  SceneObject& other = contact.sceneObject();
  // Strength grows with speed up to twice `rebounceCap`. With `recordedStrenght` 5 and a cap of 4,
  // a contact at 4 m/s strikes with 2.5 and one at 8 m/s or more with 5. The test for a positive
  // cap guards the division.
  if (state == AIState::Hit && enemyMask.Contains(other.Layer()) && speed > velocityRebounce && rebounceCap > 0)
    AI_Methods::HitTarget(&other, recordedStrenght * 0.5f * std::min(speed, 2 * rebounceCap) / rebounceCap,
                          &sceneObject(), 0);
  // A wall ends the throw without a landing: HitRecover then stops counting bounces and waits
  // until the bomb lies slow on the floor or its floor time is up.
  if (firstThrow && wallMask.Contains(other.Layer())) firstThrow = false;
  if (terrainMask.Contains(other.Layer())) {
    isFloor = true;
    ++floorTouches_;
  }
}

void AI_Bomb::OnContactStay(const Collision& contact) {
  // OnContactExit clears the flag even when a second ground collider is still touched; this sets
  // it back while that contact lasts.
  if (terrainMask.Contains(contact.sceneObject().Layer())) isFloor = true;
}

void AI_Bomb::OnContactExit(const Collision& contact) {
  if (terrainMask.Contains(contact.sceneObject().Layer())) isFloor = false;
}

// ---- Walking and chasing ----

Task AI_Bomb::Walk() {
  // The outer loop moves the target one step round the circle, and the inner one waits until the
  // agent has reached it. A missing or disabled agent or a new state ends the wait too.
  StartWalking();
  int direction = 1;
  AI_Methods::SetCircleWalk(rotationWalktarget.Get(), rotationWalkpivot.Get(), &sceneObject(), walkDistance, walkRange,
                            direction);
  while (state == AIState::Walk) {
    AI_Methods::DoCircleWalk(rotationWalkpivot.Get(), rotationWalktarget.Get(), walkRotationDegrees, direction,
                             walkDistance, agent.Get());
    while (true) {
      NavMeshAgent* a = agent.Get();
      if (!a || !a->Enabled() || AI_Methods::HasReached(a, 1) || state != AIState::Walk) break;
      co_await NextFrame{};
    }
    // Waited even if the inner loop ended at once; otherwise a bomb without its agent would spin
    // here and never yield.
    co_await NextFrame{};
  }
}

Task AI_Bomb::Seek() {
  StartWalking();
  // The chase adds up steps of `timeStep` instead of reading the clock: 6 s at 0.25 s gives at
  // most 24 looks at the target, whose distance and activity are tested once per step.
  ti = 0;
  while (state == AIState::Seek && ti < seekTime) {
    const AI_Info* facts = info.Get();
    const SceneObject* actor = facts ? facts->selectedActor.Get() : nullptr;
    if (!actor || !actor->ActiveInHierarchy()) break;
    const Vector3 at = actor->transform().Position();
    if (Vector3::Distance(at, transform().Position()) >= maxSeekDistance) break;
    NavMeshHit sample;
    Navigation::Current().SamplePosition(at, sample, 4, -1);
    hit = sample.position;
    AI_Methods::MoveTo(hit, agent.Get());
    co_await ts;
    ti += timeStep;
  }
  // A hit or the explosion has already started the next state; only a chase that gave up walks on.
  if (state == AIState::Seek) UpdateState(AIState::Walk, false);
}

// ---- Fuse and explosion ----

void AI_Bomb::StartFuse(bool withRest) { StartRoutine(ExplosionCountDown(withRest)); }

void AI_Bomb::SetFlashFactor(float value) {
  for (Ref<Renderer>& body : bombRenderer)
    if (Material* m = Slot(body.Get(), 0)) m->SetFloat("_flashfactor", value);
}

Task AI_Bomb::ExplosionCountDown(bool withRest) {
  PlaySound(4, 0);
  if (withRest) co_await rest;
  if (Renderer* s = fuseSpark.Get()) s->SetEnabled(true);
  // These clocks are members, so two countdowns at once would drive the same ones; the code counts
  // on one at a time.
  t = 0;
  f = 0;
  flashing = false;
  for (Ref<Renderer>& body : bombRenderer)
    if (Material* m = Slot(body.Get(), 0)) m->SetColor("_flashcolor", flashColor);
  scaling = Vector3::One();
  SetNeckScale(scaling);
  co_await NextFrame{};
  const float flashLength = flashCurve.Length();
  while (true) {
    const float dt = Time::DeltaTime();
    t += dt;
    // Adding dt * t * 2 makes `f` grow like t squared. With a curve of length 1 the flashes would
    // end near 1, 1.41, 1.73 and 2 s, so the gaps shrink from 1 s to about a quarter.
    if (!flashing) {
      f = 0;
      flashing = true;
    }
    // The flash clock runs faster the longer the fuse has burnt, so the flashes come quicker and quicker.
    f += dt * t * 2;
    eval = flashCurve.Evaluate(f);
    SetFlashFactor(eval);
    if (SceneObject* scaler = bombScaler.Get()) scaler->transform().SetLocalScale(Vector3::One() * (1 + bumpScaleFactor * eval));
    if (f > flashLength) {
      flashing = false;
      SetFlashFactor(0);
      f = 0;
      PlaySound(6, 0);
    }
    // A flash in progress is played out first, so the explosion may come up to one flash after
    // `time`. The countdown runs outside `stateRoutine`, so the state change does not stop it.
    if (t >= time && !flashing) {
      UpdateState(AIState::Explode, false);
      co_return;
    }
    // At 2.5 of 5 s the neck has half its height. The clamp matters during the last flash, when
    // `t` may pass `time` and the height would turn negative.
    scaling = {1, std::max(0.0f, 1 - t / time), 1};
    SetNeckScale(scaling);
    co_await NextFrame{};
  }
}

Task AI_Bomb::Explode() {
  // With the default delays the effect shows 0.5 s from here, the blast strikes at 0.6 s, and the
  // mark and the hiding of the body follow at 0.85 s. Hits cannot break this off, as CallHit
  // ignores them in this state.
  StopAgent();
  if (SphereCollider* c = coll.Get()) c->SetEnabled(false);
  if (NavMeshObstacle* o = obstacle.Get()) o->SetEnabled(true);
  if (Rigidbody* body = rigid.Get()) body->isKinematic = true;
  SetFrontTrigger(false);
  if (Animator* a = anim.Get()) a->SetTrigger("explode");
  if (SceneObject* scaler = bombScaler.Get()) scaler->transform().SetLocalScale(Vector3::One() * (1 + bumpScaleFactor));
  for (Ref<Renderer>& body : bombRenderer) {
    if (Material* m = Slot(body.Get(), 0)) {
      m->SetColor("_flashcolor", explodeColor);
      m->SetFloat("_flashfactor", 1);
    }
    if (Material* m = Slot(body.Get(), 1)) m->SetInt("_flash", 1);
  }
  PlaySound(5, 0);
  SetOn(fuzz, true);
  if (Renderer* s = fuseSpark.Get()) s->SetEnabled(false);
  co_await hold;

  SetOn(explosion, true);
  SetOn(fuzz, false);
  co_await exp;

  // The ground layers are added to a local copy, because OnContactEnter needs `wallMask` unchanged
  // to tell walls from floor.
  LayerMask shields = wallMask;
  shields.value |= terrainMask.value;
  AI_Methods::Explosion(&sceneObject(), sceneObject().Root().transform().Position(), explosionRadius, explosionStrenght,
                        explosionMask, shields, explosionDecay, explosionDamage, verticalOffset);
  co_await ts;

  // The scorch mark, where ground lies within 3 m below the explosion.
  if (ObjectPooler* pooler = ObjectPooler::Instance(); pooler && pooler->poolItems.size() > 6) {
    // The marks have a fixed place in the pooler, so reordering `poolItems` would put some other
    // object on the ground.
    ObjectPoolItem& marks = pooler->poolItems[6];
    SceneObject* mark = pooler->GetPooledObject(marks);
    const Vector3 from = explosion ? explosion->transform().Position() : transform().Position();
    RaycastHit ground;
    if (mark && mark != pooler->nullObject.Get()) {
      if (Physics::Raycast(from, Vector3::Down(), ground, 3, terrainMask, QueryTriggerInteraction::Ignore)) {
        Transform& m = mark->transform();
        m.SetPosition(ground.point);
        // The added turn brings the mark's down axis onto the ground normal, so the mark follows a
        // slope.
        m.SetRotation(Quaternion::FromToRotation(-m.Up(), ground.normal) * m.Rotation());
        mark->SetActive(true);
      } else {
        pooler->DropPooledObject(marks, mark);  // no ground to mark: the copy goes straight back
      }
    }
  }
  // Just the renderers go off: the explosion effect is a child and would disappear if the whole
  // object were switched off here.
  for (Ref<Renderer>& body : bombRenderer)
    if (Renderer* r = body.Get()) r->SetEnabled(false);
}

// ---- Small helpers ----

Vector3 AI_Bomb::ColliderCentre() const {
  const SphereCollider* c = coll.Get();
  return transform().TransformPoint(c ? c->center : Vector3{});
}

float AI_Bomb::ColliderRadius() const {
  // The radius is unscaled while callers add it to world positions, so their sums hold for a bomb
  // at scale 1.
  const SphereCollider* c = coll.Get();
  return c ? c->radius : 0;
}

void AI_Bomb::SetFrontTrigger(bool on) { SetOn(frontTrigger, on); }

void AI_Bomb::StopAgent() {
  NavMeshAgent* a = agent.Get();
  if (!a) return;
  if (a->Enabled()) AI_Methods::StopWalk(a);
  a->SetEnabled(false);
}

// From here the agent moves the bomb, so the body is kinematic to keep physics from working
// against it. This also undoes what StopAgent and the obstacle did during a knock.
void AI_Bomb::StartWalking() {
  if (Animator* a = anim.Get()) a->SetTrigger("walk");
  if (NavMeshObstacle* o = obstacle.Get()) o->SetEnabled(false);
  if (NavMeshAgent* a = agent.Get()) a->SetEnabled(true);
  if (Rigidbody* body = rigid.Get()) body->isKinematic = true;
  SetFrontTrigger(true);
}

void AI_Bomb::SetNeckScale(Vector3 scale) {
  for (Ref<SceneObject>* neck : {&neck1, &neck2})
    if (SceneObject* n = neck->Get()) n->transform().SetLocalScale(scale);
}

void AI_Bomb::PlaySound(int index, float value) {
  if (SoundManager* set = sound.Get()) set->Play(index, value);
}

// ---- Registration ----

PECK_COMPONENT(AI_Bomb) {
  RegisterEnum<AI_Bomb::AIState>("AI_Bomb.AIState", {{"Grabbed", AI_Bomb::AIState::Grabbed},
                                                     {"Idle", AI_Bomb::AIState::Idle},
                                                     {"Hit", AI_Bomb::AIState::Hit},
                                                     {"Walk", AI_Bomb::AIState::Walk},
                                                     {"Seek", AI_Bomb::AIState::Seek},
                                                     {"Explode", AI_Bomb::AIState::Explode}});
  // The strings name the members to scene data, so they must stay even if a C++ name changes.
  // Waits, routines and fuse clocks are left out because they are set at run time.
  type.Field("state", &AI_Bomb::state)
      .Field("neck1", &AI_Bomb::neck1)
      .Field("neck2", &AI_Bomb::neck2)
      .Field("bombScaler", &AI_Bomb::bombScaler)
      .Field("bombRenderer", &AI_Bomb::bombRenderer)
      .Field("fuseSpark", &AI_Bomb::fuseSpark)
      .Field("fuzz", &AI_Bomb::fuzz)
      .Field("explosion", &AI_Bomb::explosion)
      .Field("shockWave", &AI_Bomb::shockWave)
      .Field("poolId", &AI_Bomb::poolId)
      .Field("anim", &AI_Bomb::anim)
      .Field("rigid", &AI_Bomb::rigid)
      .Field("agent", &AI_Bomb::agent)
      .Field("coll", &AI_Bomb::coll)
      .Field("rotationCenter", &AI_Bomb::rotationCenter)
      .Field("rayHit", &AI_Bomb::rayHit)
      .Field("spark", &AI_Bomb::spark)
      .Field("obstacle", &AI_Bomb::obstacle)
      .Field("info", &AI_Bomb::info)
      .Field("tensor", &AI_Bomb::tensor)
      .Field("massCenter", &AI_Bomb::massCenter)
      .Field("frontTrigger", &AI_Bomb::frontTrigger)
      .Field("sound", &AI_Bomb::sound)
      .Field("rotationWalkpivot", &AI_Bomb::rotationWalkpivot)
      .Field("rotationWalktarget", &AI_Bomb::rotationWalktarget)
      .Field("timeStep", &AI_Bomb::timeStep)
      .Field("deathPlane", &AI_Bomb::deathPlane)
      .Field("flashColor", &AI_Bomb::flashColor)
      .Field("explodeColor", &AI_Bomb::explodeColor)
      .Field("bumpScaleFactor", &AI_Bomb::bumpScaleFactor)
      .Field("flashCurve", &AI_Bomb::flashCurve)
      .Field("igniteOnHit", &AI_Bomb::igniteOnHit)
      .Field("explosionMask", &AI_Bomb::explosionMask)
      .Field("wallMask", &AI_Bomb::wallMask)
      .Field("explosionDecay", &AI_Bomb::explosionDecay)
      .Field("time", &AI_Bomb::time)
      .Field("restTime", &AI_Bomb::restTime)
      .Field("explosionHold", &AI_Bomb::explosionHold)
      .Field("explosionDelay", &AI_Bomb::explosionDelay)
      .Field("explosionRadius", &AI_Bomb::explosionRadius)
      .Field("explosionStrenght", &AI_Bomb::explosionStrenght)
      .Field("explosionDamage", &AI_Bomb::explosionDamage)
      .Field("verticalOffset", &AI_Bomb::verticalOffset)
      .Field("terrainMask", &AI_Bomb::terrainMask)
      .Field("walkDistance", &AI_Bomb::walkDistance)
      .Field("walkRange", &AI_Bomb::walkRange)
      .Field("walkRotationDegrees", &AI_Bomb::walkRotationDegrees)
      .Field("enemyMask", &AI_Bomb::enemyMask)
      .Field("hitTime", &AI_Bomb::hitTime)
      .Field("minHitTime", &AI_Bomb::minHitTime)
      .Field("maxSeekDistance", &AI_Bomb::maxSeekDistance)
      .Field("returnTime", &AI_Bomb::returnTime)
      .Field("verticalHitFactor", &AI_Bomb::verticalHitFactor)
      .Field("angularVelocityTreshold", &AI_Bomb::angularVelocityTreshold)
      .Field("velocityTreshold", &AI_Bomb::velocityTreshold)
      .Field("velocityRebounce", &AI_Bomb::velocityRebounce)
      .Field("rebounceCap", &AI_Bomb::rebounceCap)
      .Field("invincibilityTime", &AI_Bomb::invincibilityTime)
      .Field("seekTime", &AI_Bomb::seekTime)
      .Field("fallForce", &AI_Bomb::fallForce)
      .Field("firstBounces", &AI_Bomb::firstBounces)
      .Field("recordedStrenght", &AI_Bomb::recordedStrenght)
      .Field("isFloor", &AI_Bomb::isFloor)
      .Field("invincible", &AI_Bomb::invincible)
      .Field("firstThrow", &AI_Bomb::firstThrow)
      .Field("localIgniteOnHit", &AI_Bomb::localIgniteOnHit)
      .Operation("CallGrab", &AI_Bomb::CallGrab)
      .Operation("CallThrow", &AI_Bomb::CallThrow)
      .Operation("CallHit", &AI_Bomb::CallHit)
      .Operation("Remove", &AI_Bomb::Remove)
      .Operation("Reparent", &AI_Bomb::Reparent);
}

}  // namespace peck
