// The pigeon's set-up and clean-up, its state dispatch, and the calm states (Egg, Idle, Wander, Roam, Run,
// Sit, Return). The food and fight states live in AI_PigeonFood.cpp, the hit reactions in AI_PigeonHits.cpp.
#include "ai/AI_Pigeon.h"

#include <algorithm>
#include <cstdio>

#include "ai/AI_Info.h"
#include "ai/AI_Methods.h"
#include "ai/AI_PathManager.h"
#include "ai/AI_PigeonBrain.h"
#include "ai/AI_Target.h"
#include "ai/FrontHit.h"
#include "audio/SoundManager.h"
#include "common/GenericScripts.h"
#include "common/PoolId.h"
#include "match/EggShards.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/Renderer.h"
#include "player/RayHit.h"

namespace peck {

namespace {
// A reference that no longer resolves counts as off, just like an object that is inactive or sits
// under an inactive parent.
bool IsOn(const Ref<SceneObject>& o) {
  const SceneObject* p = o.Get();
  return p && p->ActiveInHierarchy();
}
}  // namespace

// ---- Small helpers ----

void AI_Pigeon::Trigger(std::string_view name) { AI_Methods::AnimationTrigger(name, anim.Get()); }

// Without a SoundManager the pigeon is simply silent; StopSound treats a missing one the same way.
void AI_Pigeon::PlaySound(int index, float value) {
  if (SoundManager* s = sound.Get()) s->Play(index, value);
}

void AI_Pigeon::StopSound(int index) {
  if (SoundManager* s = sound.Get()) s->Stop(index);
}

// The early return leaves `currentDestination` alone, so small drifts add up against the goal the
// path was planned for. With a stopping distance of 0.5, a goal sliding 0.2 per tick in a straight
// line is kept at 0.2 and 0.4 and planned anew at 0.6.
void AI_Pigeon::WalkTo(Vector3 destination) {
  NavMeshAgent* a = agent.Get();
  // A goal that drifts (a slot ring on rolling food, a stand-off point beside a fidgeting rival) would be
  // planned anew on every tick and never count as reached while its path is pending; within the stopping
  // distance of the goal in hand the agent keeps its path.
  if (a && a->hasPath() && Vector3::Distance(destination, currentDestination) < std::max(a->stoppingDistance, 0.05f)) {
    // MoveTo is skipped on this branch, so turning and walking are switched on again here in case
    // the agent was halted with its path kept.
    if (a->isOnNavMesh()) {
      a->updateRotation = true;
      a->isStopped = false;
    }
    return;
  }
  // Must hold the goal of the path in hand, because the next call measures its drift from it.
  currentDestination = destination;
  AI_Methods::MoveTo(destination, a);
}

SceneObject* AI_Pigeon::SlotObject() const {
  // `slotSubscription` is a plain pointer into the food's own slots, so it is followed only while
  // `slotOwner` still resolves; after that it would dangle.
  if (!slotSubscription || !slotOwner) return nullptr;
  return slotSubscription->slot.Get();
}

// ---- Body modes ----

void AI_Pigeon::SetStatic() {
  // Agent and physics must not both drive the transform. The three body modes keep that rule: here
  // neither moves it, in SetAgent only the agent does, in SetPhysical only physics.
  if (NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
  if (Rigidbody* r = rigid.Get()) r->isKinematic = true;
}

void AI_Pigeon::SetAgent() {
  if (NavMeshAgent* a = agent.Get()) a->SetEnabled(true);
  if (Rigidbody* r = rigid.Get()) r->isKinematic = true;
}

void AI_Pigeon::SetPhysical() {
  // The agent goes off before the body turns dynamic, or it would keep pulling the tumbling pigeon
  // back to its path.
  if (NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
  if (Rigidbody* r = rigid.Get()) r->isKinematic = false;
}

// ---- Egg ----

void AI_Pigeon::EggTest() {
  // Works from `isEgg` alone and can be called at any time; whoever changes the flag has to call
  // this afterwards to make it show.
  for (const Ref<Renderer>& r : pigeonRend)
    if (Renderer* p = r.Get()) p->SetEnabled(!isEgg);
  for (const Ref<Renderer>& r : eggRend)
    if (Renderer* p = r.Get()) p->SetEnabled(isEgg);
  if (FrontHit* f = frontHit.Get()) f->record = !isEgg;
}

void AI_Pigeon::RepairEgg() {
  isEgg = true;
  EggTest();
  if (EggShards* shards = eggShards.Get()) {
    // The pieces are reset before they are hidden, so BreakEgg only has to switch the object on.
    shards->ResetShards();
    shards->sceneObject().SetActive(false);
  }
}

void AI_Pigeon::BreakEgg() {
  if (FrontHit* f = frontHit.Get()) f->record = true;
  // Cleared before EggTest, which reads it to swap the shell's renderers for the body's.
  isEgg = false;
  PlaySound(3);
  EggTest();
  if (EggShards* shards = eggShards.Get()) shards->sceneObject().SetActive(true);
}

// ---- Routines and stuck test ----

void AI_Pigeon::MoveMeter(Vector3 previousPosition, float treshold) {
  // The caller takes `previousPosition` just before waiting one tick, so this is the straight-line
  // distance of that tick. With the defaults of 0.2 m and 0.1 s, a walker averaging less than
  // about 2 m/s counts as stuck.
  const float distance = Vector3::Distance(transform().Position(), previousPosition);
  if (distance >= treshold) {
    // One good tick clears the count, so GivingUp needs an unbroken run of failures.
    stuckTicks = 0;
    return;
  }
  ++stuckTicks;
  // A new priority can break a deadlock between agents that yield to each other. The upper bound
  // is exclusive, giving 1 to 100.
  if (NavMeshAgent* a = agent.Get()) a->avoidancePriority = Random::Range(1, 101);
  // Formatted on the stack: a stuck crowd logs every tick, and the log must not cost allocations.
  char line[48];
  std::snprintf(line, sizeof line, "priority reroll   %g", static_cast<double>(distance));
  Debug::Log(line);
}

// Healing, invincibility and growing in are left running, since they outlast a change of state. A
// state routine that calls UpdateState is itself stopped here, so it must do nothing after that
// call but return.
void AI_Pigeon::StopCoroutines() {
  if (stateRoutine) StopRoutine(stateRoutine);
  if (watchRoutine) StopRoutine(watchRoutine);
}

// Overwrites the handle without stopping what it referred to. If an older routine may still be
// running, call QuitRoutine first, or it runs on with no handle to stop it by.
void AI_Pigeon::RunCoroutine(Routine& cr, Task routine) { cr = StartRoutine(std::move(routine)); }

void AI_Pigeon::QuitRoutine(Routine& cr) {
  if (cr) StopRoutine(cr);
}

void AI_Pigeon::Remove() {
  AI_Info* i = info.Get();
  const PoolId* id = poolId.Get();
  // A pigeon without a PoolId passes -1, and one without an AI_Info passes no carried object.
  AI_Methods::EnemyDeactivate(&sceneObject(), id ? id->poolId : -1, rootPosition.Get(),
                              i ? i->grabbedObject.Get() : nullptr);
}

// ---- Dispatch ----

Task AI_Pigeon::BuildRoutine(AIState s) {
  switch (s) {
    case AIState::Egg: return Egg();
    case AIState::Idle: return Idle();
    case AIState::Wander: return Wander();
    case AIState::Roam: return Roam();
    case AIState::Run: return Run();
    case AIState::Sit: return Sit();
    case AIState::Return: return Return();
    case AIState::Engage: return Engage();
    case AIState::Seek: return Seek();
    case AIState::Attack: return Attack();
    case AIState::Grab: return Grab();
    case AIState::Eat: return Eat();
    case AIState::Escape: return Escape();
    case AIState::Hit: return Hit();
    case AIState::Stun: return Stun();
    case AIState::Grabbed: break;
  }
  return Idle();  // not reached: Grabbed builds no routine
}

// The order matters: end what belongs to the old state, store the new one, stop the old routines,
// set the body mode, then start the new routine, which can rely on all of this. `force` restarts
// the current state from its beginning.
void AI_Pigeon::UpdateState(AIState s, bool force) {
  if (force || s != state) {
    // The stunned sound loops on a pooled emitter: it ends with the stun however the stun ends (a new hit,
    // a restart), or it would play on for good and keep its emitter from every other sound.
    if (state == AIState::Stun) StopSound(kStunnedSound);
    // Stored before the new routine starts, because many state loops run only while `state` is
    // still their own.
    state = s;
    // Failures counted in the old state must not make the new one give up early.
    stuckTicks = 0;
    StopCoroutines();
    switch (s) {
      // No routine is started for Grabbed, so the pigeon stays still until another call changes
      // its state.
      case AIState::Grabbed:
        SetStatic();
        StopCoroutines();
        break;
      // These states travel, so the agent must be on before their routines give it a goal.
      case AIState::Egg:
      case AIState::Wander:
      case AIState::Roam:
      case AIState::Run:
      case AIState::Return:
      case AIState::Engage:
      case AIState::Seek:
      case AIState::Escape:
        SetAgent();
        break;
      // These states stay in one place, so the agent is off and cannot drift or be pushed along by
      // its neighbours.
      case AIState::Idle:
      case AIState::Sit:
      case AIState::Attack:
      case AIState::Grab:
      case AIState::Eat:
      case AIState::Stun:
        SetStatic();
        break;
      case AIState::Hit:
        break;  // the entry points and the Hit routine set the body mode
    }
    if (s != AIState::Grabbed) stateRoutine = StartRoutine(BuildRoutine(s));
  }

  // Marks, followers and eating places follow the state, whether or not it changed.
  if (Renderer* r = stars.Get()) r->SetEnabled(state == AIState::Stun);
  // Shown through both fight states, so they do not flicker when Engage turns into Attack.
  if (Renderer* r = eyebrows.Get()) r->SetEnabled(state == AIState::Engage || state == AIState::Attack);
  if (state != AIState::Engage)
    if (Renderer* r = blink.Get()) r->SetEnabled(false);
  // A request to steal holds only for the meal in progress and must not carry over to the next
  // one.
  if (state != AIState::Eat) isSteal = false;
  // Going from Engage to Attack also takes the pigeon off the followers list.
  if (didRegister && state != AIState::Engage) Unregister();
  // The place is kept from Seek into Eat, where it is still needed; any other state gives it back.
  if (hasSlot && state != AIState::Seek && state != AIState::Eat) ReleaseSlot();
}

void AI_Pigeon::Unregister() {
  AI_Info* i = info.Get();
  if (!i) return;
  SceneObject* actor = i->selectedActor.Get();
  // Finds the chased pigeon through `selectedActor`, so this has to run before that is pointed at
  // someone else. On an early return `didRegister` stays set and the next state change tries
  // again.
  if (!actor || !actor->ActiveInHierarchy() || !actor->CompareTag("pigeon")) return;
  if (AI_Info* other = actor->GetComponent<AI_Info>()) {
    auto& list = other->followers;
    for (auto e = list.begin(); e != list.end(); ++e)
      if (e->Get() == &sceneObject()) {
        // Erasing invalidates the iterator, so the loop has to end here; one entry is removed per
        // call.
        list.erase(e);
        break;
      }
  }
  didRegister = false;
}

void AI_Pigeon::ReleaseSlot() {
  // A piece of food that has gone frees all its places when it is next handed out.
  AI_Info* i = info.Get();
  if (!i || !IsOn(i->selectedObject)) return;
  SceneObject* marker = SlotObject();
  if (!marker || !marker->ActiveInHierarchy()) return;
  hasSlot = false;
  // The slot is reset through the pointer before the pointer is dropped, and `slotOwner` goes last
  // because SlotObject needs both to find the place.
  slotSubscription->Reset();
  slotSubscription = nullptr;
  slotOwner.Reset();
}

// ---- Life cycle ----

void AI_Pigeon::OnCreate() {
  // Agents with equal priorities tend to block each other, so each pigeon starts with a random one
  // from 1 to 100.
  if (NavMeshAgent* a = agent.Get()) a->avoidancePriority = Random::Range(1, 101);
  if (SceneObject* center = rotationCenter.Get())
    if (CapsuleCollider* c = coll.Get()) center->transform().SetLocalPosition(c->center);
  // Drawn once on creation, so a pooled pigeon keeps its size each time it is used again.
  randomScale = Random::Range(minScale, maxScale);
  // Null when the manager does not exist yet; OnActivate looks again.
  pathManager = AI_PathManager::Instance();
  // One material for the whole body, so that a flash or a colour reaches every part at once.
  if (!pigeonRend.empty())
    if (Renderer* first = pigeonRend.front().Get())
      if (Material* m = first->material()) {
        // Picks one of the values 0 to 3. It is set on the first renderer's material, which the
        // loop below hands to the other parts, so the whole body matches.
        m->SetInt("_randomcolor", Random::Range(0, 4));
        for (std::size_t i = 1; i < pigeonRend.size(); ++i)
          if (Renderer* r = pigeonRend[i].Get()) r->SetSharedMaterial(first->MaterialHandle(0));
      }
  AI_Methods::PrepareFlash(pigeonRend, spark);
  // Carried food hangs on the hook and the rolling egg's walk target on its pivot: room for them now.
  if (SceneObject* h = hook.Get()) h->transform().ReserveChildren(1);
  if (SceneObject* pivot = rotationWalkpivot.Get()) pivot->transform().ReserveChildren(1);
  // The waits are built once from the fields, so changing `timeStep` or a delay after creation
  // does not alter them.
  ts = WaitSeconds{timeStep};
  sca = WaitSeconds{scaleDelay};
  ffd = WaitSeconds{firstFallDelay};
  stu = WaitSeconds{stunTime};
  bld = WaitSeconds{blinkDelay};
  blh = WaitSeconds{blinkHold};
  atd = WaitSeconds{attackDelay};
  atr = WaitSeconds{attackRecoil};
  grd = WaitSeconds{grabDelay};
  grr = WaitSeconds{grabRecoil};
  mht = WaitSeconds{minHitTime};
  inv = WaitSeconds{invincibilityTime};
  // Eight places fit without an allocation while seeking; a larger ring only makes the list grow.
  freeRadials.reserve(8);
}

void AI_Pigeon::OnActivate() {
  // The pigeon starts at zero size and stays so until ScaleDelay has waited and asked for growth
  // to `randomScale`.
  transform().SetLocalScale(Vector3::Zero());
  // No handle is kept, so a change of state leaves the wait running; StopAllRoutines ends it on
  // deactivation.
  StartRoutine(ScaleDelay());
  // The home marker stays where the pigeon came out while the pigeon walks about; Remove hangs it back.
  if (SceneObject* home = rootPosition.Get())
    if (home->transform().IsChildOf(transform())) home->transform().SetParent(nullptr, true);
  if (!pathManager) pathManager = AI_PathManager::Instance();
  // A reused pigeon must not keep its last loop. When no loop is found the list stays empty, and
  // Roam and Run test for that.
  wayPoints.clear();
  if (AI_PathManager* paths = pathManager.Get(); paths && !paths->paths.empty())
    wayPoints = paths->paths[static_cast<std::size_t>(Random::Range(0, static_cast<int>(paths->paths.size())))].wayPoints;
  EggTest();
  if (Rigidbody* r = rigid.Get()) r->isKinematic = true;
  // An egg gets one point more than the ceiling: with `hp` 3 it starts at 4.
  if (AI_Info* i = info.Get()) i->hp = isEgg ? hp + 1 : hp;
  // Comes after EggTest, which has just switched recording off for an egg. The egg therefore
  // records until its routine clears the flag as it starts rolling.
  if (FrontHit* f = frontHit.Get()) f->record = true;
  healRoutine = StartRoutine(AutoHeal());
  // Forced, because the state already equals itself and nothing would start otherwise.
  // OnDeactivate leaves Grabbed behind, so a reused pigeon comes out held still unless `state` is
  // set before it is switched on.
  UpdateState(state, true);
}

Task AI_Pigeon::ScaleDelay() {
  co_await sca;
  if (GenericScripts* scripts = GenericScripts::Instance()) scripts->ScaleTo(&sceneObject(), 0.5f, randomScale, true);
}

void AI_Pigeon::OnDeactivate() {
  // Has to come before `state` is overwritten, since it asks whether the pigeon was stunned.
  if (state == AIState::Stun) StopSound(kStunnedSound);
  // Written directly, so no routine or body mode is set on a pigeon that is going away; what
  // UpdateState would have tidied up is done by hand below.
  state = AIState::Grabbed;
  if (Renderer* r = spark.Get()) r->SetEnabled(false);
  if (SceneObject* wave = shockWave.Get()) wave->SetActive(false);
  RepairEgg();
  // Unlike StopCoroutines this also ends healing and invincibility, which OnActivate expects to
  // begin afresh.
  StopAllRoutines();
  if (didRegister) Unregister();
  if (hasSlot) ReleaseSlot();
}

void AI_Pigeon::OnContactStay(const Collision& contact) {
  if (terrainMask.Contains(contact.sceneObject().Layer())) isFloor = true;
}

void AI_Pigeon::OnContactExit(const Collision& contact) {
  // With two floor pieces touched at once, leaving one clears the flag, and the next stay contact
  // with the other sets it again.
  if (terrainMask.Contains(contact.sceneObject().Layer())) isFloor = false;
}

// ---- Calm states ----

Task AI_Pigeon::Egg() {
  // The brain is kept out altogether: an egg only rolls until its time is up or something changes
  // its state.
  think = false;
  locked = true;
  co_await ffd;
  if (FrontHit* f = frontHit.Get()) f->record = false;  // the rolling egg runs over what it meets
  if (NavMeshAgent* a = agent.Get()) a->speed = runSpeed;
  Trigger("run");
  AI_Methods::SetCircleWalk(rotationWalktarget.Get(), rotationWalkpivot.Get(), &sceneObject(), walkDistance, walkRange,
                            walkDirection);
  float t = 0;
  // The time is checked only between circle points, so the last leg may overrun. With `eggTimer`
  // 5, a leg begun at 4.9 that takes 0.6 seconds ends the roll at about 5.5.
  while (state == AIState::Egg && t < eggTimer) {
    // Each pass moves the target on along the circle and sends the agent after it.
    AI_Methods::DoCircleWalk(rotationWalkpivot.Get(), rotationWalktarget.Get(), walkRotationDegrees, walkDirection,
                             walkDistance, agent.Get());
    // Only time spent walking toward a circle point counts.
    while (agent && agent->IsActiveAndEnabled() && !AI_Methods::HasReached(agent.Get(), 1) && state == AIState::Egg) {
      t += Time::DeltaTime();
      co_await NextFrame{};
    }
    // Needed when the inner loop does not run at all, because the point is already reached or the
    // agent is off; without it the outer loop would spin without ever giving the frame back.
    co_await NextFrame{};
  }
  // UpdateState stops this routine when it changes the state, so getting here normally means the
  // time ran out.
  CallFall();
}

Task AI_Pigeon::Idle() {
  think = true;
  locked = false;
  Trigger("idle");
  co_await ts;
  AI_Methods::StopWalk(agent.Get());
  while (state == AIState::Idle) {
    // Rolls run from 0 to 99 and the test includes the limit: with `wanderProb` 2 the rolls 0, 1
    // and 2 pass, 3 in 100.
    if (Random::Range(0, 100) <= wanderProb && AI_Methods::IsAnimating(anim.Get(), "Scritch") && !dontWander) {
      // If something else changes the state during this frame, this routine is stopped and its
      // switch to Wander never happens.
      co_await NextFrame{};
      UpdateState(AIState::Wander);
      co_return;
    }
    if (Random::Range(0, 100) <= extraIdleProb && AI_Methods::IsAnimating(anim.Get(), "Scritch")) Trigger("scritch");
    // Nine ticks pass between rolls, about 0.9 seconds at the default step. A state change does
    // not have to wait for them, as it stops the routine at once.
    for (int i = 0; i < 9; ++i) co_await ts;
  }
}

Task AI_Pigeon::Wander() {
  think = false;
  locked = false;
  if (NavMeshAgent* a = agent.Get()) a->speed = walkSpeed;
  // The goal is picked once per visit; the loop below only waits for arrival or gives up, and
  // either way ends in Idle.
  WalkTo(AI_Methods::GetRandomPosition(rootPosition.Get(), &sceneObject(), wanderRadius, wanderMinimum, 1));
  Trigger("walk");
  PlaySound(10);
  while (true) {
    // A goal it cannot reach counts as reached once the stuck test has failed for long enough.
    if (!agent || !agent->IsActiveAndEnabled() || AI_Methods::HasReached(agent.Get(), 1) || GivingUp()) {
      // The test can succeed on the very first pass. If StartRoutine runs the routine at once,
      // this wait lets the UpdateState call that started it finish before the state changes again.
      co_await NextFrame{};
      UpdateState(AIState::Idle);
      co_return;
    }
    const Vector3 before = transform().Position();
    co_await ts;
    // Feeds GivingUp on the next pass: 30 failed ticks in a row, about 3 seconds at the default
    // step, end the walk.
    MoveMeter(before, moveTreshold);
  }
}

Task AI_Pigeon::Roam() {
  AI_Info* i = info.Get();
  // A pigeon carrying something picks no new actions; it only walks its loop and watches for
  // pursuers.
  think = !(i && i->grabbedObject);
  locked = false;
  if (NavMeshAgent* a = agent.Get()) a->speed = walkSpeed;
  if (wayPoints.empty()) {
    // A level without way-point loops: there is nowhere to roam.
    Debug::LogWarning("P I G E O N = no way points to roam");
    co_await NextFrame{};
    UpdateState(AIState::Idle);
    co_return;
  }
  // Coming from Run, the stretch and direction are kept, so the pigeon does not turn back toward
  // what it just escaped. The flag is used up at once, so a later Roam starts from the nearest way
  // point.
  if (fromRun) {
    fromRun = false;
  } else {
    indexA = AI_Methods::GetNearestWaypoint(wayPoints, &sceneObject());
    // The result comes back through the arguments: the other end of the stretch and the direction
    // along it.
    AI_Methods::GetDirection(wayPoints, indexA, indexB, &sceneObject(), pathDirection);
  }
  Trigger("walk");
  PlaySound(10);
  while (state == AIState::Roam) {
    // Fetched again on each tick, because the component may have gone during the wait.
    i = info.Get();
    if (i && i->grabbedObject) {
      // A carrier flees from whoever comes near: a chasing pigeon while no player is about, else the player.
      i->selectedActor.Reset();
      const AI_PigeonBrain* b = brain.Get();
      const AI_Target* sensor = b ? b->target.Get() : nullptr;
      // A lasting empty list lets `players` be a reference in both cases, so the sensor's list is
      // not copied on every tick.
      static const std::vector<Ref<SceneObject>> kNone;
      const std::vector<Ref<SceneObject>>& players =
          sensor && !sensor->targetElements.empty() ? sensor->targetElements[0].elements : kNone;
      const Vector3 own = transform().Position();
      if (!i->followers.empty() && players.empty())
        i->selectedActor = AI_Methods::GetNearestObject(own, i->followers, escapeDistance);
      if (!players.empty()) i->selectedActor = AI_Methods::GetNearestObject(own, players, escapeDistance);
      // Run takes its chaser from `selectedActor`; when it is empty nobody is near enough and the
      // pigeon keeps roaming.
      if (i->selectedActor) {
        co_await NextFrame{};
        UpdateState(AIState::Run);
        co_return;
      }
    }
    const Vector3 before = transform().Position();
    // Goes first because it brings the stretch up to date, and WalkDirection then picks the goal
    // from it.
    AI_Methods::PathCheck(wayPoints, indexA, indexB, pathDirection, &sceneObject(), agent.Get());
    WalkTo(AI_Methods::WalkDirection(pathDirection, wayPoints, indexA, indexB));
    co_await ts;
    MoveMeter(before, moveTreshold);
    if (GivingUp()) {
      // A way point it cannot get to (food lying on it, say): it turns back along the loop.
      pathDirection = !pathDirection;
      // Without this the next failed tick would count as giving up too, and the pigeon would turn
      // round on every tick instead of trying the new direction for another 30.
      stuckTicks = 0;
    }
  }
}

Task AI_Pigeon::Run() {
  think = false;
  locked = false;
  if (NavMeshAgent* a = agent.Get()) a->speed = runSpeed;
  if (wayPoints.empty()) {
    Debug::LogWarning("P I G E O N = no way points to run along");
    co_await NextFrame{};
    UpdateState(AIState::Idle);
    co_return;
  }
  // Starts from the nearest way point even when coming from Roam, so the flight begins where the
  // pigeon now stands.
  indexA = AI_Methods::GetNearestWaypoint(wayPoints, &sceneObject());
  AI_Methods::GetDirection(wayPoints, indexA, indexB, &sceneObject(), pathDirection);
  Trigger("run");
  PlaySound(11);
  while (true) {
    AI_Info* i = info.Get();
    SceneObject* chaser = i ? i->selectedActor.Get() : nullptr;
    // A chaser that no longer exists is as good as out of range.
    if (!chaser || Vector3::Distance(chaser->transform().Position(), transform().Position()) >= escapeDistance) {
      // Set before the change of state, because Roam reads it as it starts.
      fromRun = true;
      co_await NextFrame{};
      UpdateState(AIState::Roam);
      co_return;
    }
    const Vector3 before = transform().Position();
    AI_Methods::PathCheck(wayPoints, indexA, indexB, pathDirection, &sceneObject(), agent.Get());
    // May reverse the direction with regard to the chaser, so it has to come before the goal is
    // chosen below.
    pathDirection = AI_Methods::RunDirectionCheck(chaser, wayPoints, &sceneObject(), indexA, indexB, pathDirection,
                                                  agent.Get());
    WalkTo(AI_Methods::WalkDirection(pathDirection, wayPoints, indexA, indexB));
    co_await ts;
    // Run does not test GivingUp: a blocked runner keeps trying, with a new avoidance priority
    // after each failed tick.
    MoveMeter(before, moveTreshold);
  }
}

Task AI_Pigeon::Sit() {
  // The same entry as `kStunnedSound`. UpdateState already stops it on leaving Stun, so this
  // repeats the stop for a pigeon that sits down.
  StopSound(12);
  think = true;
  locked = false;
  AI_Methods::StopWalk(agent.Get());
  Trigger("sit");
  // The loop never changes the state itself; the pigeon sits until the brain, a hit or another
  // caller moves it on.
  while (state == AIState::Sit) {
    // The wait comes before the roll, so a pigeon that has just sat down does not yawn for the
    // first nine ticks.
    for (int i = 0; i < 9; ++i) co_await ts;
    if (Random::Range(0, 100) <= extraIdleProb && !AI_Methods::IsAnimating(anim.Get(), "Yawning")) Trigger("yawn");
  }
}

Task AI_Pigeon::Return() {
  // The brain may interrupt the way home with a new action.
  think = true;
  locked = false;
  if (NavMeshAgent* a = agent.Get()) a->speed = walkSpeed;
  if (SceneObject* home = rootPosition.Get()) WalkTo(home->transform().Position());
  Trigger("walk");
  // There is no stuck test here, so the walk ends by arrival or by a state change from elsewhere.
  while (state == AIState::Return) {
    if (AI_Methods::HasReached(agent.Get(), 1)) {
      co_await NextFrame{};
      UpdateState(AIState::Sit);
      co_return;
    }
    co_await ts;
  }
}

PECK_COMPONENT(AI_Pigeon) {
  // A new state needs a pair here and a case in both switches. Without them BuildRoutine would
  // return Idle's routine and UpdateState would leave the body mode of the previous state.
  RegisterEnum<AI_Pigeon::AIState>(
      "AI_Pigeon.AIState",
      {{"Grabbed", AI_Pigeon::AIState::Grabbed}, {"Egg", AI_Pigeon::AIState::Egg},
       {"Idle", AI_Pigeon::AIState::Idle},       {"Wander", AI_Pigeon::AIState::Wander},
       {"Roam", AI_Pigeon::AIState::Roam},       {"Run", AI_Pigeon::AIState::Run},
       {"Sit", AI_Pigeon::AIState::Sit},         {"Return", AI_Pigeon::AIState::Return},
       {"Engage", AI_Pigeon::AIState::Engage},   {"Seek", AI_Pigeon::AIState::Seek},
       {"Attack", AI_Pigeon::AIState::Attack},   {"Grab", AI_Pigeon::AIState::Grab},
       {"Eat", AI_Pigeon::AIState::Eat},         {"Escape", AI_Pigeon::AIState::Escape},
       {"Hit", AI_Pigeon::AIState::Hit},         {"Stun", AI_Pigeon::AIState::Stun}});
  // Fields are registered under these exact strings, unusual spellings included, so renaming a
  // member does not call for changing its string. Routine handles, waits and the claimed slot are
  // left out: they are made while the pigeon runs.
  type.Field("debugFlagA", &AI_Pigeon::debugFlagA)
      .Field("debugFlagB", &AI_Pigeon::debugFlagB)
      .Field("think", &AI_Pigeon::think)
      .Field("locked", &AI_Pigeon::locked)
      .Field("isEgg", &AI_Pigeon::isEgg)
      .Field("dontWander", &AI_Pigeon::dontWander)
      .Field("isSteal", &AI_Pigeon::isSteal)
      .Field("firstThrow", &AI_Pigeon::firstThrow)
      .Field("state", &AI_Pigeon::state)
      .Field("hp", &AI_Pigeon::hp)
      .Field("agent", &AI_Pigeon::agent)
      .Field("anim", &AI_Pigeon::anim)
      .Field("rigid", &AI_Pigeon::rigid)
      .Field("coll", &AI_Pigeon::coll)
      .Field("brain", &AI_Pigeon::brain)
      .Field("info", &AI_Pigeon::info)
      .Field("rayHit", &AI_Pigeon::rayHit)
      .Field("rotator", &AI_Pigeon::rotator)
      .Field("vector", &AI_Pigeon::vector)
      .Field("rootPosition", &AI_Pigeon::rootPosition)
      .Field("rotationCenter", &AI_Pigeon::rotationCenter)
      .Field("hook", &AI_Pigeon::hook)
      .Field("spark", &AI_Pigeon::spark)
      .Field("stars", &AI_Pigeon::stars)
      .Field("blink", &AI_Pigeon::blink)
      .Field("eyebrows", &AI_Pigeon::eyebrows)
      .Field("eggShards", &AI_Pigeon::eggShards)
      .Field("poolId", &AI_Pigeon::poolId)
      .Field("pigeonRend", &AI_Pigeon::pigeonRend)
      .Field("eggRend", &AI_Pigeon::eggRend)
      .Field("shockWave", &AI_Pigeon::shockWave)
      .Field("rotationWalkpivot", &AI_Pigeon::rotationWalkpivot)
      .Field("rotationWalktarget", &AI_Pigeon::rotationWalktarget)
      .Field("frontHit", &AI_Pigeon::frontHit)
      .Field("sound", &AI_Pigeon::sound)
      .Field("pathManager", &AI_Pigeon::pathManager)
      .Field("recordedStrenght", &AI_Pigeon::recordedStrenght)
      .Field("minScale", &AI_Pigeon::minScale)
      .Field("maxScale", &AI_Pigeon::maxScale)
      .Field("scaleDelay", &AI_Pigeon::scaleDelay)
      .Field("timeStep", &AI_Pigeon::timeStep)
      .Field("deathPlane", &AI_Pigeon::deathPlane)
      .Field("healTime", &AI_Pigeon::healTime)
      .Field("attackDamage", &AI_Pigeon::attackDamage)
      .Field("fallForce", &AI_Pigeon::fallForce)
      .Field("throwForce", &AI_Pigeon::throwForce)
      .Field("firstFallDelay", &AI_Pigeon::firstFallDelay)
      .Field("moveTreshold", &AI_Pigeon::moveTreshold)
      .Field("eggTimer", &AI_Pigeon::eggTimer)
      .Field("walkSpeed", &AI_Pigeon::walkSpeed)
      .Field("runSpeed", &AI_Pigeon::runSpeed)
      .Field("walkDistance", &AI_Pigeon::walkDistance)
      .Field("walkRange", &AI_Pigeon::walkRange)
      .Field("walkRotationDegrees", &AI_Pigeon::walkRotationDegrees)
      .Field("wanderProb", &AI_Pigeon::wanderProb)
      .Field("extraIdleProb", &AI_Pigeon::extraIdleProb)
      .Field("wanderRadius", &AI_Pigeon::wanderRadius)
      .Field("wanderMinimum", &AI_Pigeon::wanderMinimum)
      .Field("hitTime", &AI_Pigeon::hitTime)
      .Field("verticalHitFactor", &AI_Pigeon::verticalHitFactor)
      .Field("verticalHitFactorStun", &AI_Pigeon::verticalHitFactorStun)
      .Field("velocityTreshold", &AI_Pigeon::velocityTreshold)
      .Field("angularVelocityTreshold", &AI_Pigeon::angularVelocityTreshold)
      .Field("velocityRebounce", &AI_Pigeon::velocityRebounce)
      .Field("rebounceCap", &AI_Pigeon::rebounceCap)
      .Field("stunTime", &AI_Pigeon::stunTime)
      .Field("stunHitFactor", &AI_Pigeon::stunHitFactor)
      .Field("returnTime", &AI_Pigeon::returnTime)
      .Field("minHitTime", &AI_Pigeon::minHitTime)
      .Field("invincibilityTime", &AI_Pigeon::invincibilityTime)
      .Field("actionDistance", &AI_Pigeon::actionDistance)
      .Field("actionRange", &AI_Pigeon::actionRange)
      .Field("attackRange", &AI_Pigeon::attackRange)
      .Field("attackDistance", &AI_Pigeon::attackDistance)
      .Field("lookSpeed", &AI_Pigeon::lookSpeed)
      .Field("grabDelay", &AI_Pigeon::grabDelay)
      .Field("grabRecoil", &AI_Pigeon::grabRecoil)
      .Field("attackForce", &AI_Pigeon::attackForce)
      .Field("attackDelay", &AI_Pigeon::attackDelay)
      .Field("attackRecoil", &AI_Pigeon::attackRecoil)
      .Field("engageMaxDistance", &AI_Pigeon::engageMaxDistance)
      .Field("seekMaxDistance", &AI_Pigeon::seekMaxDistance)
      .Field("escapeDistance", &AI_Pigeon::escapeDistance)
      .Field("terrainMask", &AI_Pigeon::terrainMask)
      .Field("enemyMask", &AI_Pigeon::enemyMask)
      .Field("eatTime", &AI_Pigeon::eatTime)
      .Field("blinkDelay", &AI_Pigeon::blinkDelay)
      .Field("blinkHold", &AI_Pigeon::blinkHold)
      .Field("shitPercent", &AI_Pigeon::shitPercent)
      .Field("crumbPercent", &AI_Pigeon::crumbPercent)
      .Field("currentDestination", &AI_Pigeon::currentDestination)
      .Field("wayPoints", &AI_Pigeon::wayPoints)
      .Field("indexA", &AI_Pigeon::indexA)
      .Field("indexB", &AI_Pigeon::indexB)
      .Field("pathDirection", &AI_Pigeon::pathDirection)
      .Field("isFloor", &AI_Pigeon::isFloor)
      .Field("hitClip", &AI_Pigeon::hitClip)
      .Field("randomScale", &AI_Pigeon::randomScale)
      .Field("invincible", &AI_Pigeon::invincible)
      .Field("didRegister", &AI_Pigeon::didRegister)
      .Field("healTimer", &AI_Pigeon::healTimer)
      .Field("isObstacle", &AI_Pigeon::isObstacle)
      .Field("hasSlot", &AI_Pigeon::hasSlot)
      .Field("fromRun", &AI_Pigeon::fromRun)
      .Field("prevPos", &AI_Pigeon::prevPos)
      .Field("tp", &AI_Pigeon::tp)
      .Field("itm", &AI_Pigeon::itm)
      .Field("prevP", &AI_Pigeon::prevP)
      .Field("it", &AI_Pigeon::it)
      .Field("eat", &AI_Pigeon::eat)
      .Field("rah", &AI_Pigeon::rah)
      .Field("counterTime", &AI_Pigeon::counterTime)
      .Field("expiredTime", &AI_Pigeon::expiredTime)
      .Field("isRecovery", &AI_Pigeon::isRecovery)
      .Field("recovered", &AI_Pigeon::recovered)
      .Field("shit", &AI_Pigeon::shit)
      .Field("crumb", &AI_Pigeon::crumb)
      .Field("ranscale", &AI_Pigeon::ranscale)
      .Operation("SetStatic", &AI_Pigeon::SetStatic)
      .Operation("SetAgent", &AI_Pigeon::SetAgent)
      .Operation("SetPhysical", &AI_Pigeon::SetPhysical)
      .Operation("EggTest", &AI_Pigeon::EggTest)
      .Operation("RepairEgg", &AI_Pigeon::RepairEgg)
      .Operation("BreakEgg", &AI_Pigeon::BreakEgg)
      .Operation("StopCoroutines", &AI_Pigeon::StopCoroutines)
      .Operation("Remove", &AI_Pigeon::Remove)
      .Operation("DoAttack", &AI_Pigeon::DoAttack)
      .Operation("DoGrab", &AI_Pigeon::DoGrab)
      .Operation("CallHit", &AI_Pigeon::CallHit)
      .Operation("CallFrontHit", &AI_Pigeon::CallFrontHit)
      .Operation("CallFall", &AI_Pigeon::CallFall)
      .Operation("CallGrabbed", &AI_Pigeon::CallGrabbed)
      .Operation("CallThrow", &AI_Pigeon::CallThrow);
}

}  // namespace peck
