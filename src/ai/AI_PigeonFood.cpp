// The pigeon's food and fight states: seeking a free eating place, eating, stealing, engaging, pecking and
// fleeing from bombs.
#include <algorithm>

#include "ai/AI_Info.h"
#include "ai/AI_Methods.h"
#include "ai/AI_Pigeon.h"
#include "ai/AI_PigeonBrain.h"
#include "audio/SoundManager.h"
#include "match/Item.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/rendering/Renderer.h"
#include "player/RayHit.h"

namespace peck {

namespace {
// Accepts null, so a lost reference and a switched-off object are handled alike.
bool IsOn(const SceneObject* o) { return o && o->ActiveInHierarchy(); }
// Reads the object without a null test, so callers check it first.
float DistanceTo(const SceneObject* o, const Transform& own) {
  return Vector3::Distance(o->transform().Position(), own.Position());
}
}  // namespace

// The sound plays even on a miss. False means the actor is gone or beyond attackRange, and Attack
// then shows the miss.
bool AI_Pigeon::DoAttack() {
  PlaySound(5);
  AI_Info* i = info.Get();
  SceneObject* actor = i ? i->selectedActor.Get() : nullptr;
  if (!IsOn(actor) || DistanceTo(actor, transform()) > attackRange) return false;
  AI_Methods::HitTarget(actor, attackForce, &sceneObject().Root(), attackDamage);
  return true;
}

bool AI_Pigeon::DoGrab() {
  AI_Info* i = info.Get();
  SceneObject* food = i ? i->selectedObject.Get() : nullptr;
  if (!IsOn(food) || DistanceTo(food, transform()) > actionRange) return false;
  const Item* item = food->GetComponent<Item>();
  // Checked at the moment of grabbing, since another pigeon may have taken the food during the
  // wait in Grab.
  if (!item || item->isGrabbed) return false;
  AI_Methods::GrabItem(&sceneObject(), food, hook.Get());
  // Set only after every check has passed. From here on the brain draws no actions, Engage uses
  // its other give-up distance and Escape ends in Roam.
  i->grabbedObject = food;
  PlaySound(7);
  return true;
}

// Runs beside the state routine and turns the body once per frame. It ends by itself when the
// target is lost or the state is no longer the one it was started for.
Task AI_Pigeon::Watch(Ref<SceneObject> go, AIState s) {
  while (go && state == s) {
    AI_Methods::LookAtTarget(go.Get(), &sceneObject(), lookSpeed);
    co_await NextFrame{};
  }
}

// Claims a place around the food, then walks there, testing everything again after each wait
// because food, place and facts can change meanwhile.
Task AI_Pigeon::Seek() {
  think = false;
  locked = false;
  AI_Info* i = info.Get();
  SceneObject* food = i ? i->selectedObject.Get() : nullptr;
  itm = food ? food->GetComponent<Item>() : nullptr;
  if (!IsOn(food) || !itm) {
    // The exits wait a frame before switching, so a state that fails its entry test still lasts
    // one frame and two states cannot bounce within a single frame.
    co_await NextFrame{};
    UpdateState(AIState::Idle);
    co_return;
  }
  // Only places free at this moment are candidates, and the chosen one is marked busy at once, so two
  // pigeons never hold one place.
  freeRadials.clear();
  for (const Item::RadialSlot& radial : itm->radials)
    if (!radial.busy) freeRadials.push_back(radial);
  // The result points into freeRadials, which holds copies. The loop below finds the item's own
  // entry with the same slot, because marking a copy busy would not reserve the place for others
  // to see.
  const Item::RadialSlot* nearest =
      AI_Methods::GetNearestRadialSlot(transform().Position(), freeRadials, seekMaxDistance);
  Item::RadialSlot* chosen = nullptr;
  if (nearest)
    for (Item::RadialSlot& radial : itm->radials)
      if (radial.slot == nearest->slot) chosen = &radial;
  // Covers a full ring, no free place within seekMaxDistance, and a place that is switched off.
  if (!chosen || !IsOn(chosen->slot.Get())) {
    co_await NextFrame{};
    UpdateState(AIState::Idle);
    co_return;
  }
  chosen->SetBusy();
  // These three fields record which place of which item is held; the loops in Seek and Eat stop as
  // soon as hasSlot is false.
  slotSubscription = chosen;
  slotOwner = itm;
  hasSlot = true;
  if (NavMeshAgent* a = agent.Get()) a->speed = walkSpeed;
  WalkTo(chosen->slot->transform().Position());
  Trigger("walk");
  while (true) {
    i = info.Get();
    food = i ? i->selectedObject.Get() : nullptr;
    SceneObject* place = SlotObject();
    Item* sought = itm.Get();
    if (!IsOn(food) || !sought || !hasSlot || !place) {
      co_await NextFrame{};
      UpdateState(AIState::Idle);
      co_return;
    }
    // Taken before the wait and handed to MoveMeter after it, so the measured movement covers one
    // step.
    prevP = transform().Position();
    if (sought->isGrabbed) {
      // The food has been carried off: the seeker turns on the thief.
      i->selectedActor = sought->grabber;
      // Raises attackCool, so the brain does not draw another action over the chase that starts
      // here.
      if (AI_PigeonBrain* b = brain.Get()) b->AttackCoolDown();
      co_await NextFrame{};
      UpdateState(AIState::Engage);
      co_return;
    }
    if (!place->ActiveInHierarchy()) {
      co_await NextFrame{};
      UpdateState(AIState::Idle);
      co_return;
    }
    WalkTo(place->transform().Position());  // the ring moves with the food
    if (AI_Methods::HasReached(agent.Get(), actionDistance)) {
      co_await NextFrame{};
      UpdateState(AIState::Eat);
      co_return;
    }
    if (DistanceTo(food, transform()) > seekMaxDistance) {
      // Forgetting the food makes DoSeek choose afresh instead of returning to one that is too far
      // away.
      i->selectedObject.Reset();
      co_await NextFrame{};
      UpdateState(AIState::Idle);
      co_return;
    }
    if (GivingUp()) {
      // The place cannot be reached: it is given back for another pigeon to try.
      co_await NextFrame{};
      UpdateState(AIState::Idle);
      co_return;
    }
    co_await ts;
    MoveMeter(prevP, moveTreshold);
  }
}

// Stays at the claimed place and bites at intervals until the food or place is lost, or the brain
// turns the pigeon into a thief.
Task AI_Pigeon::Eat() {
  think = false;
  locked = false;
  AI_Info* i = info.Get();
  SceneObject* food = i ? i->selectedObject.Get() : nullptr;
  // Started before the test below; with no food, Watch finds a null reference and ends at once.
  watchRoutine = StartRoutine(Watch(food, AIState::Eat));
  if (!IsOn(food)) {
    co_await NextFrame{};
    UpdateState(AIState::Idle);
    co_return;
  }
  AI_Methods::StopWalk(agent.Get());
  Trigger("eat");
  eat = 0;
  it = food->GetComponent<Item>();
  while (true) {
    i = info.Get();
    food = i ? i->selectedObject.Get() : nullptr;
    const Item* eaten = it.Get();
    const SceneObject* place = SlotObject();
    // With a stoppingDistance of 0.5 and an actionRange of 4 the pigeon may stand up to 2 from its
    // place. Without an agent the reach is 0, so any gap ends the meal.
    const float reach = agent ? agent->stoppingDistance * actionRange : 0;
    if (!IsOn(food) || !eaten || eaten->isGrabbed || !hasSlot || !place ||
        DistanceTo(place, transform()) > reach) {
      co_await NextFrame{};
      UpdateState(AIState::Idle);
      co_return;
    }
    if (isSteal) {
      co_await NextFrame{};
      UpdateState(AIState::Grab);
      co_return;
    }
    // Adds one timeStep per turn. With a timeStep of 0.5 and an eatTime of 2, the first bite falls
    // on the fourth turn, after three waits.
    eat += timeStep;
    if (eat >= eatTime) {
      // A bite: the food's own reaction decides what it does; pigeons earn nothing by it.
      rah = food->GetComponent<RayHit>();
      if (RayHit* record = rah.Get()) {
        ht = RaycastHit{};
        ht.point = food->transform().Position();
        ht.normal = Vector3::Zero();
        // The record is filled before Hit is invoked, so that whoever reacts reads this bite and
        // not an earlier hit.
        record->SetRayHit(&sceneObject(), ht, 0, false, true, 1, true);
        record->Hit.Invoke();
      }
      // Any time beyond eatTime is dropped, so each bite needs the full count again.
      eat = 0;
      Debug::Log("P I G E O N = ate bread");
    }
    co_await ts;
  }
}

Task AI_Pigeon::Grab() {
  think = false;
  // While locked, the brain leaves its pass before the bomb test and the dice, so neither
  // interrupts the theft.
  locked = true;
  // Cleared before any test, so a failed attempt does not make the next meal a theft at once.
  isSteal = false;
  AI_Info* i = info.Get();
  if (!IsOn(i ? i->selectedObject.Get() : nullptr)) {
    co_await NextFrame{};
    UpdateState(AIState::Idle);
    co_return;
  }
  AI_Methods::StopWalk(agent.Get());
  Trigger("grab");
  co_await grd;
  // The food is looked up and tested again here, after the wait, and the result decides between
  // Roam with the bread and Idle without it.
  const bool g = DoGrab();
  co_await grr;
  if (g) Debug::Log("P I G E O N = bread stolen");
  co_await NextFrame{};
  UpdateState(g ? AIState::Roam : AIState::Idle);
}

// Gives a visible warning, then chases the actor to a stand-off point. The body stays unlocked, so
// a bomb can still break off the chase.
Task AI_Pigeon::Engage() {
  think = false;
  locked = false;
  AI_Info* i = info.Get();
  if (!IsOn(i ? i->selectedActor.Get() : nullptr)) {
    co_await NextFrame{};
    UpdateState(AIState::Idle);
    co_return;
  }
  Trigger("engage");
  co_await bld;
  if (Renderer* r = blink.Get()) r->SetEnabled(true);
  PlaySound(13);
  co_await blh;
  if (Renderer* r = blink.Get()) r->SetEnabled(false);
  // The facts are read again because the actor may have changed or vanished during the two waits.
  i = info.Get();
  SceneObject* actor = i ? i->selectedActor.Get() : nullptr;
  if (IsOn(actor) && actor->CompareTag("pigeon"))
    if (AI_Info* other = actor->GetComponent<AI_Info>()) {
      // Only another pigeon with its own AI_Info is told who is following it; didRegister
      // remembers that this entry was made.
      other->followers.emplace_back(&sceneObject());
      didRegister = true;
    }
  PlaySound(14);
  while (true) {
    i = info.Get();
    actor = i ? i->selectedActor.Get() : nullptr;
    if (!IsOn(actor)) {
      co_await NextFrame{};
      UpdateState(AIState::Idle);
      co_return;
    }
    prevPos = transform().Position();
    // The point `attackDistance` short of the actor, on the pigeon's side.
    const Vector3 target = actor->transform().Position();
    // With the actor at 10, the pigeon at 0 and an attackDistance of 2, the direction is -1 and
    // the point is 8. It is worked out anew each step, so it follows a moving actor.
    tp = target + (prevPos - target).Normalized() * attackDistance;
    WalkTo(tp);
    // A stand-off point it cannot get closer to counts as reached once the stuck test has failed for long
    // enough: it pecks from where it stands (and misses when that is out of reach).
    if (AI_Methods::HasReached(agent.Get(), actionDistance) || GivingUp()) {
      Unregister();
      StopSound(14);
      co_await NextFrame{};
      UpdateState(AIState::Attack);
      co_return;
    }
    // A pigeon carrying food measures the chase against seekMaxDistance instead of
    // engageMaxDistance.
    const float giveUp = i->grabbedObject ? seekMaxDistance : engageMaxDistance;
    if (DistanceTo(actor, transform()) > giveUp) {
      Unregister();
      i->selectedActor.Reset();
      StopSound(14);
      co_await NextFrame{};
      UpdateState(AIState::Idle);
      co_return;
    }
    co_await ts;
    MoveMeter(prevPos, moveTreshold);
  }
}

// Locked from start to end, so the brain cannot change the state between the wind-up and the
// recovery.
Task AI_Pigeon::Attack() {
  think = false;
  locked = true;
  AI_Info* i = info.Get();
  SceneObject* actor = i ? i->selectedActor.Get() : nullptr;
  watchRoutine = StartRoutine(Watch(actor, AIState::Attack));
  if (!IsOn(actor)) {
    Trigger("miss");
    co_await NextFrame{};
    UpdateState(AIState::Idle);
    co_return;
  }
  AI_Methods::StopWalk(agent.Get());
  Trigger("attack");
  co_await atd;
  // Range is measured after the wind-up, so an actor that got away during the wait is missed.
  if (!DoAttack()) Trigger("miss");
  co_await atr;
  co_await NextFrame{};
  UpdateState(AIState::Idle);
}

// Runs until the threat is gone or at least escapeDistance away, reading selectedActor anew at
// each step. The lock keeps the brain from choosing anything else meanwhile.
Task AI_Pigeon::Escape() {
  think = false;
  locked = true;
  fromRun = false;
  if (NavMeshAgent* a = agent.Get()) a->speed = runSpeed;
  Trigger("run");
  PlaySound(11);
  while (state == AIState::Escape) {
    AI_Info* i = info.Get();
    SceneObject* threat = i ? i->selectedActor.Get() : nullptr;
    if (!IsOn(threat) || DistanceTo(threat, transform()) >= escapeDistance) break;
    const Vector3 before = transform().Position();
    // Blocked ahead and to the side, or making no way for long enough: the pigeon trips.
    if (AI_Methods::EscapeDirection(threat, &sceneObject(), rotator.Get(), vector.Get(), 60, 2, 3, 0.7f) ||
        GivingUp()) {
      CallFall();  // its Hit state takes over
      co_return;
    }
    if (SceneObject* marker = vector.Get()) WalkTo(marker->transform().Position());
    co_await ts;
    MoveMeter(before, moveTreshold);
  }
  co_await NextFrame{};
  const AI_Info* i = info.Get();
  // A pigeon still carrying food goes on roaming with it; the others calm down to Idle.
  UpdateState(i && i->grabbedObject ? AIState::Roam : AIState::Idle);
}

}  // namespace peck
