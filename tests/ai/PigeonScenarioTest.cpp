// Two minutes on the pigeon test level with thirty pigeons and bread being thrown: the test plays the
// grandma's part (eggs and bread from their pools, thrown through their grandma handles) while the match runs.
#include <algorithm>
#include <cstdio>
#include <map>

#include "ai/PigeonLevel.h"
#include "ai/AI_Methods.h"
#include "grandma/GrandmaItem.h"
#include "platform/Random.h"
#include "platform/Time.h"

namespace peck::testing {
namespace {

using PigeonScenarioTest = PigeonLevel;

constexpr int kPigeons = 30;
constexpr float kSeconds = 120;

bool Walking(State s) {
  return s == State::Wander || s == State::Roam || s == State::Run || s == State::Seek || s == State::Engage ||
         s == State::Escape || s == State::Return;
}

TEST_F(PigeonScenarioTest, ThirtyPigeonsLiveTwoMinutesOfThrownBreadWithoutTroubleAndNoneGetsStuck) {
  problems.clear();
  match->CallLoaded();
  Run(1);
  ASSERT_TRUE(match->matchRunning);

  std::vector<AI_Pigeon*> all(placed.begin(), placed.end());
  RandomGenerator where(99);
  auto freeCopy = [](ObjectPoolItem& pool) {
    for (const Ref<SceneObject>& r : pool.pooledObjects)
      if (r && !r->ActiveInHierarchy()) return true;
    return false;
  };
  auto throwIt = [&](SceneObject* o, Vector3 velocity) {
    // Through the thrown thing's grandma handle where it has one, else straight to the pickup.
    GrandmaItem* handle = o->GetComponent<GrandmaItem>();
    Item* item = o->GetComponent<Item>();
    ASSERT_TRUE(handle || item);
    if (handle) handle->CallGrab();
    else item->GrandmaGrab();
    if (Rigidbody* body = o->GetComponent<Rigidbody>()) body->velocity = velocity;
    if (handle) handle->CallThrow();
    else item->GrandmaThrow();
  };

  // Per pigeon: where it was three seconds before the end, since when it has been in its state, and since
  // when it has been tumbling.
  std::map<AI_Pigeon*, Vector3> lastPosition;
  std::map<AI_Pigeon*, State> lastState;
  std::map<AI_Pigeon*, float> stateSince, tumblingSince;
  int eggs = 0, bread = 0, longestTumble = 0;
  const int frames = static_cast<int>(kSeconds * 72);
  for (int f = 1; f <= frames; ++f) {
    const float t = static_cast<float>(f) * kDt;
    if (f % 180 == 0 && eggs < kPigeons - static_cast<int>(placed.size())) {  // an egg every 2.5 s
      SceneObject* o = pooler->GetPooledObject(PigeonPool());
      o->transform().SetPosition({where.Range(-12.0f, 12.0f), 2.5f, where.Range(-12.0f, 12.0f)});
      o->SetActive(true);
      throwIt(o, {where.Range(-1.5f, 1.5f), 2, where.Range(-1.5f, 1.5f)});
      all.push_back(o->GetComponent<AI_Pigeon>());
      ++eggs;
    }
    if (f % 288 == 0 && freeCopy(BreadPool())) {  // a piece of bread every 4 s
      SceneObject* o = pooler->GetPooledObject(BreadPool());
      o->transform().SetPosition({where.Range(-10.0f, 10.0f), 2, where.Range(-10.0f, 10.0f)});
      o->SetActive(true);
      throwIt(o, {where.Range(-1.0f, 1.0f), 1.5f, where.Range(-1.0f, 1.0f)});
      ++bread;
    }
    world.Frame(kDt);
    for (AI_Pigeon* p : all) {
      if (!p->sceneObject().ActiveSelf()) continue;
      if (!lastState.count(p) || lastState[p] != p->state) {
        lastState[p] = p->state;
        stateSince[p] = t;
      }
      if (p->state == State::Hit) {
        if (!tumblingSince.count(p)) tumblingSince[p] = t;
        longestTumble = std::max(longestTumble, static_cast<int>(t - tumblingSince[p]));
      } else {
        tumblingSince.erase(p);
      }
    }
    if (f == frames - 3 * 72)
      for (AI_Pigeon* p : all) lastPosition[p] = p->transform().Position();
  }

  EXPECT_EQ(eggs, kPigeons - static_cast<int>(placed.size()));
  EXPECT_GE(bread, 12) << "the bread comes back to its pool as it is eaten";
  for (const std::string& m : problems) EXPECT_EQ(m, "SOUND TOO FAR") << "only the warnings the game is meant to give";

  int active = 0, busy = 0;
  for (AI_Pigeon* p : all) {
    if (!p->sceneObject().ActiveSelf()) continue;  // tumbled out of the level and given back
    ++active;
    EXPECT_NE(p->state, State::Grabbed) << "every thrown egg was let go";
    busy += p->state != State::Idle && p->state != State::Sit;
    // A walker keeps moving: one that has walked in one state for its last three seconds without getting
    // anywhere is stuck.
    if (Walking(p->state) && kSeconds - stateSince[p] > 3.5f && p->agent->isOnNavMesh()) {
      EXPECT_GE(Vector3::Distance(lastPosition[p], p->transform().Position()), p->moveTreshold)
          << "pigeon in state " << static_cast<int>(p->state) << " stands still; dest "
          << p->currentDestination.x << "," << p->currentDestination.z << " at " << p->transform().Position().x << ","
          << p->transform().Position().z << " rem " << p->agent->remainingDistance() << " pending "
          << p->agent->pathPending() << " stopped " << p->agent->isStopped << " speed " << p->agent->speed
          << " routine " << p->stateRoutine.IsRunning() << " onmesh " << p->agent->isOnNavMesh() << " reached " << AI_Methods::HasReached(p->agent.Get(), p->actionDistance) << " actor " << (p->info->selectedActor ? p->info->selectedActor->Name() : "none") << " actor state "
          << (p->info->selectedActor && p->info->selectedActor->GetComponent<AI_Pigeon>()
                  ? static_cast<int>(p->info->selectedActor->GetComponent<AI_Pigeon>()->state) : -1);
    }
  }
  EXPECT_GE(active, kPigeons - 6) << "few pigeons tumble off the edge";
  EXPECT_LE(longestTumble, 15) << "every tumble ends";
  EXPECT_GT(Count(logs, "P I G E O N = ate bread"), 10) << "the pigeons found the bread";
  std::printf("[ scenario ] %d pigeons active, %d busy, %d pieces of bread thrown, %d bites, %d thefts, "
              "longest tumble %d s\n",
              active, busy, bread, Count(logs, "P I G E O N = ate bread"), Count(logs, "P I G E O N = bread stolen"),
              longestTumble);
}

}  // namespace
}  // namespace peck::testing
