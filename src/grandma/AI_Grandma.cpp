/*
 * Decides what is thrown, where and when, and carries it out. AILoop ticks every `timeStep`: while
 * `cycling` is false it picks a kind, bread first when it is urgent, else by Multidice, and starts
 * ThrowCycle; while it is true it can just cut the hold short through `cancelHold`. ThrowCycle
 * aims by ThrowRules, fills the hand with EquipItem, holds, and calls Shoot. OnFirstFrame must run
 * before Begin, because it fills `throwItems`, links the pooler and puts the first item in her
 * hand.
 */
#include "grandma/AI_Grandma.h"

#include <string>

#include "ai/AI_Methods.h"
#include "ai/AI_Target.h"
#include "audio/SoundManager.h"
#include "common/ObjectPooler.h"
#include "grandma/GrandmaHead.h"
#include "grandma/GrandmaItem.h"
#include "match/MatchManager.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Renderer.h"
#include "ui/UI_Scaler.h"

namespace peck {

// ---- Kinds ----

float AI_Grandma::MatchProgress() {
  const MatchManager* match = MatchManager::Instance();
  if (!match) return 0;
  // A match without a length counts as finished, so the final ratios and hold time apply and
  // nothing divides by zero. Otherwise 30 s of 120 give 0.25.
  if (match->startTime <= 0) return 1;
  return Mathf::Clamp01(match->elapsedDecimal / static_cast<float>(match->startTime));
}

ObjectPoolItem* AI_Grandma::ThrowItem::Pool() const {
  // Looked up at each use, so no pointer into `poolItems` is kept that could go stale. A bad index
  // or missing pooler gives null, which keeps the kind out of the draw.
  ObjectPooler* pooler = op.Get();
  if (!pooler || index < 0 || static_cast<std::size_t>(index) >= pooler->poolItems.size()) return nullptr;
  return &pooler->poolItems[static_cast<std::size_t>(index)];
}

bool AI_Grandma::ThrowItem::Availability() const {
  const ObjectPoolItem* pool = Pool();
  // A pool that may grow counts as available; a fixed one needs an idle copy, so 5 pooled with 5
  // active gives false.
  return pool && (pool->shouldExpand || pool->pooledObjects.size() > pool->activeObjects.size());
}

void AI_Grandma::ThrowItem::IncreaseRatio() {
  // The cast cuts off the fraction: from 10 to 25 at half time gives 17.5 and so 17.
  ratio = static_cast<int>(Mathf::Lerp(static_cast<float>(startRatio), static_cast<float>(endRatio), MatchProgress()));
}

SceneObject* AI_Grandma::ThrowItem::GetItem() {
  ObjectPoolItem* pool = Pool();
  if (!pool) return nullptr;
  ObjectPooler* pooler = op.Get();
  SceneObject* copy = pooler->GetPooledObject(*pool);
  // An exhausted pool hands out the pooler's placeholder, which is nothing to throw.
  return copy == pooler->nullObject.Get() ? nullptr : copy;
}

// ---- Start-up ----

void AI_Grandma::OnFirstFrame() {
  // This order numbers the kinds: `firstItem` and the index in a dice entry refer to it, not to
  // the pools.
  throwItems = {&bread, &pigeon, &bomb, &kick, &punch, &clock};
  ObjectPooler* pooler = ObjectPooler::Instance();
  // Has to be set before EquipItem below, which reaches the pool through it.
  for (ThrowItem* kind : throwItems) kind->op = pooler;
  know = LevelKnowledge::Instance();
  lastThrowZone = know && !know->throwZones.empty() ? &know->throwZones[0] : nullptr;
  diceElements.reserve(throwItems.size());
  SetFace(faceNeutral.Get());
  if (firstItem >= 0 && static_cast<std::size_t>(firstItem) < throwItems.size())
    EquipItem(throwItems[static_cast<std::size_t>(firstItem)]);
  else
    Debug::LogError("GRANDMA firstItem " + std::to_string(firstItem) + " IS NO KIND");
  if (!(lookUpTime > 0 && lookUpTime < 10)) {
    // The hold phases divide by lookUpTime and by 10 - lookUpTime.
    Debug::LogError("GRANDMA lookUpTime " + std::to_string(lookUpTime) + " MUST LIE BETWEEN 0 AND 10: 8 USED");
    lookUpTime = 8;
  }
  ts = WaitSeconds{timeStep};
  eq = WaitSeconds{equipDelay};
  rt = WaitSeconds{recoilTime};
}

void AI_Grandma::Begin() {
  Debug::Log("G R A N D M A = begin");
  StartRoutine(AILoop());
}

// ---- Players and zones ----

LevelKnowledge::Players* AI_Grandma::Leader() const {
  LevelKnowledge* k = know.Get();
  if (!k) return nullptr;
  // Among equal times the first player wins here, while GetLastPlayer takes the last one, so two
  // tied players still get different roles.
  LevelKnowledge::Players* best = nullptr;
  for (LevelKnowledge::Players& p : k->players)
    if (!best || p.decimalTime > best->decimalTime) best = &p;
  return best;
}

LevelKnowledge::Players* AI_Grandma::GetFirstPlayer() {
  LevelKnowledge::Players* best = Leader();
  // Refreshes the distances that GetNearestToPlayer reads; Leader alone leaves them as they were.
  if (best) best->UpdateThrowPositionDistance();
  return best;
}

LevelKnowledge::Players* AI_Grandma::GetLastPlayer() {
  LevelKnowledge* k = know.Get();
  if (!k) return nullptr;
  LevelKnowledge::Players* worst = nullptr;
  for (LevelKnowledge::Players& p : k->players)
    if (!worst || p.decimalTime <= worst->decimalTime) worst = &p;
  if (worst) worst->UpdateThrowPositionDistance();
  return worst;
}

const LevelKnowledge::ThrowZone* AI_Grandma::GetNearestToPlayer(const LevelKnowledge::Players& pl) const {
  const LevelKnowledge::Players::ThrowZoneDistance* nearest = nullptr;
  for (const auto& entry : pl.tzDistance)
    if (!nearest || entry.distance <= nearest->distance) nearest = &entry;
  return nearest ? nearest->throwZone : nullptr;
}

const LevelKnowledge::ThrowZone* AI_Grandma::GetRandomZoneButFirst() {
  GetFirstPlayer();
  LevelKnowledge* k = know.Get();
  if (!k || k->throwZones.empty()) return nullptr;
  const int n = static_cast<int>(k->throwZones.size());
  // A level needs two zones for this pick; with one, zone 0 is all there is.
  if (n < 2) return &k->throwZones[0];
  // Draws 1 to n - 1, then steps past the zone used last. With 3 zones, a draw of 2 after a throw
  // to zone 2 becomes 0, so zone 0 comes up just through this wrap.
  int a = Random::Range(1, n);
  if (lastThrowZone && k->throwZones[static_cast<std::size_t>(a)].target.Get() == lastThrowZone->target.Get())
    a = (a + 1) % n;
  return &k->throwZones[static_cast<std::size_t>(a)];
}

void AI_Grandma::SetTarget(const LevelKnowledge::ThrowZone* tz) {
  if (!tz) return;  // a level without zones: she keeps the last target
  AI_Target* sensor = tz->target.Get();
  target = AI_Methods::GetRandomPositionSimple(sensor ? &sensor->sceneObject() : nullptr, tz->radius, 1);
  lastThrowZone = tz;
  if (SceneObject* point = swapPoint.Get()) point->transform().SetPosition(target);
}

void AI_Grandma::ThrowRules(ThrowItem* kind) {
  SetFace(kind->face.Get());
  SetLogo(kind->logo.Get());
  // Set before EquipItem runs, since that parents the new item to this hand. Without level
  // knowledge the hand, face and logo still change, but the target stays.
  throwPosition = kind->grabPosition;
  LevelKnowledge* k = know.Get();
  if (!k) return;
  if (kind == &bread) {
    // At or below `lowPlayerTime` the trailing player gets the bread at the nearest zone. With
    // more time left it goes to the zone with the fewest items, or to a random one if that zone is
    // the nearest.
    LevelKnowledge::Players* t = GetLastPlayer();
    if (!t) return;
    if (t->decimalTime <= static_cast<float>(lowPlayerTime)) {
      SetTarget(GetNearestToPlayer(*t));
      return;
    }
    k->GetZonesExtremes();
    const LevelKnowledge::ThrowZone* fewest = k->zoneExtremes ? k->zoneExtremes->minItems : nullptr;
    SetTarget(!fewest || fewest == GetNearestToPlayer(*t) ? GetRandomZoneButFirst() : fewest);
  } else if (kind == &pigeon || kind == &bomb) {
    k->GetZonesExtremes();
    // Without extremes this passes null, and SetTarget keeps the former aim.
    SetTarget(k->zoneExtremes ? k->zoneExtremes->minEnemies : nullptr);
  } else {
    k->GetZonesExtremes();
    const LevelKnowledge::ThrowZone* fewest = k->zoneExtremes ? k->zoneExtremes->minItems : nullptr;
    // The same choice as for bread, but measured from the leader and without the shortcut for low
    // time.
    LevelKnowledge::Players* leader = GetFirstPlayer();
    SetTarget(!fewest || (leader && fewest == GetNearestToPlayer(*leader)) ? GetRandomZoneButFirst() : fewest);
  }
}

// ---- The draw ----

AI_Grandma::ThrowItem* AI_Grandma::Multidice(const std::vector<ListItem>& list) {
  // Each ratio is a share of the total. With 5, 3 and 2 the cursor lies in 1 to 10; at 7 the
  // running sums 5 and 8 reach it on the second entry, which thus has 3 chances in 10. An empty
  // list finds nothing, and AILoop tries again at its next tick.
  total = 0;
  for (const ListItem& entry : list) total += entry.ratio;
  cursor = Random::Range(0, total) + 1;
  subcounter = 0;
  for (const ListItem& entry : list) {
    subcounter += entry.ratio;
    if (subcounter >= cursor) return throwItems[static_cast<std::size_t>(entry.index)];
  }
  Debug::LogError("NO ITEM FOUND   " + std::to_string(total));
  return nullptr;
}

// ---- The loop and the cycle ----

bool AI_Grandma::NoBreadOut() const {
  const ObjectPoolItem* pool = bread.Pool();
  // False without a pool, so a missing bread pool does not count as bread being needed.
  return pool && pool->activeObjects.empty();
}

void AI_Grandma::LookAtLeader() {
  GrandmaHead* head = grandmaHead.Get();
  const LevelKnowledge::Players* best = Leader();
  if (head && best) head->mainTarget = best->player;
}

Task AI_Grandma::AILoop() {
  // The first throw throws what she was given on her first frame, aimed by the bread rules.
  StartCycle(0, &bread, false);
  while (true) {
    co_await ts;
    const MatchManager* match = MatchManager::Instance();
    if (!match || !match->matchRunning) {
      LookAtLeader();
      StopRoutine(throwCycleRoutine);
      co_return;
    }
    if (cycling) {
      // No new throw can start during a cycle, so the present hold is cut short to free her for
      // bread sooner.
      if (NoBreadOut() && bread.Availability()) cancelHold = true;
      continue;
    }
    holdTime = Mathf::Lerp(startHoldTime, stopHoldTime, MatchProgress());
    for (ThrowItem* kind : throwItems) kind->IncreaseRatio();
    const LevelKnowledge::Players* trailing = GetLastPlayer();
    if (trailing) {
      // Bread goes first, and without a hold, when the trailing player is at or below
      // `criticalPlayerTime` or none is out. If it is unavailable, the ordinary draw follows.
      const bool critical = trailing->decimalTime <= static_cast<float>(criticalPlayerTime);
      if (bread.Availability() && (critical || NoBreadOut())) {
        StartCycle(0, &bread, true);
        continue;
      }
    }
    diceElements.clear();
    for (std::size_t j = 0; j < throwItems.size(); ++j)
      if (throwItems[j]->Availability() && throwItems[j]->ratio > 0)
        diceElements.emplace_back(static_cast<int>(j), throwItems[j]->ratio);
    targetItem = Multidice(diceElements);
    if (targetItem) StartCycle(holdTime, targetItem, true);
  }
}

void AI_Grandma::StartCycle(float time, ThrowItem* kind, bool equip) {
  if (cycling) return;
  StopRoutine(throwCycleRoutine);
  throwCycleRoutine = StartRoutine(ThrowCycle(time, kind, equip));
}

Task AI_Grandma::ThrowCycle(float time, ThrowItem* kind, bool equip) {
  // Stays true through the recoil, so AILoop starts nothing before she is done.
  cycling = true;
  ThrowRules(kind);
  // The first cycle does not equip, as OnFirstFrame already filled her hand; another EquipItem
  // would take a second copy from the pool.
  if (equip) {
    EquipItem(kind);
    co_await eq;
  }
  // Two hold phases: towards the player, then looking up. A cancelled hold ends each within a frame.
  for (int phase = 0; phase < 2; ++phase) {
    if (phase == 1)
      if (GrandmaHead* head = grandmaHead.Get()) head->mainTarget = head->lookUp;
    // With `lookUpTime` 8 and a time of 4 the phases last 2 s and 0.5 s; a time of 0 skips both
    // waits.
    lookupTimer = phase == 0 ? time / (10 - lookUpTime) : time / lookUpTime;
    while (lookupTimer > 0) {
      lookupTimer = cancelHold ? 0 : lookupTimer - Time::DeltaTime();
      co_await NextFrame{};
    }
  }
  Shoot();
  // Cleared after both phases, so that one cancel ends the two of them.
  cancelHold = false;
  co_await rt;
  LookAtLeader();
  SetFace(faceNeutral.Get());
  cycling = false;
}

// ---- Hand and throw ----

void AI_Grandma::EquipItem(ThrowItem* kind) {
  if (Animator* a = anim.Get()) a->SetTrigger("equip");
  // Null when the pool is exhausted; the hand then stays empty and Shoot returns without throwing.
  equippedItem = kind->GetItem();
  SceneObject* thing = equippedItem.Get();
  if (!thing) return;
  if (SceneObject* hand = throwPosition.Get()) thing->transform().SetParent(&hand->transform(), false);
  thing->transform().SetLocalPositionAndRotation(Vector3{}, Quaternion::Identity());
  // Comes before the grab, because a thing may set itself up afresh on activation, as AI_Bomb
  // does.
  thing->SetActive(true);
  equippedAi = thing->GetComponent<GrandmaItem>();
  if (GrandmaItem* handle = equippedAi.Get()) handle->CallGrab();
}

Vector3 AI_Grandma::LaunchVelocity(Vector3 from, Vector3 to, float flightTime, float g) {
  // Solves to = from + v * t + g * t * t / 2 for v, with `g` negative for a downward pull. For an
  // offset of (4, 0, 3), 2 s and -10 the velocity is (2, 10, 1.5): it rises 20 and falls 20.
  // `flightTime` must not be zero.
  const Vector3 offset = to - from;
  return {offset.x / flightTime, (offset.y - 0.5f * g * flightTime * flightTime) / flightTime, offset.z / flightTime};
}

void AI_Grandma::Shoot() {
  SceneObject* thing = equippedItem.Get();
  if (!thing) return;
  SetLogo(nullptr);
  if (Animator* a = anim.Get()) a->SetTrigger("throw");
  thing->transform().SetParent(nullptr, true);
  if (SoundManager* set = sound.Get()) set->PlaySimple(0);
  // Comes before the velocity is set, since a held bomb stays kinematic until its CallThrow.
  if (GrandmaItem* handle = equippedAi.Get()) handle->CallThrow();
  if (Rigidbody* body = thing->GetComponent<Rigidbody>()) {
    const SceneObject* hand = throwPosition.Get();
    const Vector3 from = hand ? hand->transform().Position() : thing->transform().Position();
    // The negated magnitude takes gravity to point straight down.
    body->velocity = LaunchVelocity(from, target, throwTime, -Physics::Gravity().Magnitude());
    body->AddRelativeTorque(Vector3{0, Random::Range(-20.0f, 20.0f), 0}, ForceMode::Impulse);
  }
  // Lets go of the item, so a further Shoot without a new EquipItem does nothing.
  equippedItem.Reset();
}

void AI_Grandma::SetFace(const Renderer* r) {
  for (Ref<Renderer>* face : {&faceNeutral, &faceEvil, &faceKiss})
    if (Renderer* f = face->Get()) f->SetEnabled(f == r);
}

void AI_Grandma::SetLogo(const UI_Scaler* r) {
  // A null argument matches no existing logo and so switches them all off, which is how Shoot
  // clears the sign.
  for (Ref<UI_Scaler>* logo : {&logoBomb, &logoBoot, &logoEgg, &logoGlove, &logoBread, &logoClock})
    if (UI_Scaler* l = logo->Get()) l->SetState(l == r);
}

// ---- Registration ----

void AI_Grandma::ThrowItem::Describe(RecordBuilder<ThrowItem>& record) {
  // OnFirstFrame overwrites `op`, whatever the scene data holds.
  record.Field("index", &ThrowItem::index)
      .Field("ratio", &ThrowItem::ratio)
      .Field("startRatio", &ThrowItem::startRatio)
      .Field("endRatio", &ThrowItem::endRatio)
      .Field("logo", &ThrowItem::logo)
      .Field("grabPosition", &ThrowItem::grabPosition)
      .Field("face", &ThrowItem::face)
      .Field("op", &ThrowItem::op);
}

PECK_COMPONENT(AI_Grandma) {
  type.Field("timeStep", &AI_Grandma::timeStep)
      .Field("bread", &AI_Grandma::bread)
      .Field("pigeon", &AI_Grandma::pigeon)
      .Field("bomb", &AI_Grandma::bomb)
      .Field("kick", &AI_Grandma::kick)
      .Field("punch", &AI_Grandma::punch)
      .Field("clock", &AI_Grandma::clock)
      .Field("firstItem", &AI_Grandma::firstItem)
      .Field("anim", &AI_Grandma::anim)
      .Field("grandmaHead", &AI_Grandma::grandmaHead)
      .Field("throwPosition", &AI_Grandma::throwPosition)
      .Field("swapPoint", &AI_Grandma::swapPoint)
      .Field("sound", &AI_Grandma::sound)
      .Field("faceNeutral", &AI_Grandma::faceNeutral)
      .Field("faceEvil", &AI_Grandma::faceEvil)
      .Field("faceKiss", &AI_Grandma::faceKiss)
      .Field("logoBomb", &AI_Grandma::logoBomb)
      .Field("logoBoot", &AI_Grandma::logoBoot)
      .Field("logoEgg", &AI_Grandma::logoEgg)
      .Field("logoGlove", &AI_Grandma::logoGlove)
      .Field("logoBread", &AI_Grandma::logoBread)
      .Field("logoClock", &AI_Grandma::logoClock)
      .Field("lowPlayerTime", &AI_Grandma::lowPlayerTime)
      .Field("criticalPlayerTime", &AI_Grandma::criticalPlayerTime)
      .Field("throwTime", &AI_Grandma::throwTime)
      .Field("holdTime", &AI_Grandma::holdTime)
      .Field("startHoldTime", &AI_Grandma::startHoldTime)
      .Field("stopHoldTime", &AI_Grandma::stopHoldTime)
      .Field("recoilTime", &AI_Grandma::recoilTime)
      .Field("lookUpTime", &AI_Grandma::lookUpTime)
      .Field("equipDelay", &AI_Grandma::equipDelay)
      .Field("target", &AI_Grandma::target)
      .Field("equippedItem", &AI_Grandma::equippedItem)
      .Field("equippedAi", &AI_Grandma::equippedAi)
      .Field("cycling", &AI_Grandma::cycling)
      .Field("cancelHold", &AI_Grandma::cancelHold)
      .Operation("Begin", &AI_Grandma::Begin);
}

}  // namespace peck
