// The pigeon's life from the pool, its state dispatch, and the calm states on the pigeon test level.
#include <algorithm>

#include "ai/AI_Methods.h"
#include "ai/AI_PathManager.h"
#include "ai/FrontHit.h"
#include "ai/PigeonLevel.h"
#include "match/EggShards.h"
#include "platform/animation/Animator.h"
#include "platform/rendering/Renderer.h"
#include "player/PlayerManager.h"

namespace peck::testing {
namespace {

using PigeonBodyTest = PigeonLevel;

// Follows one pigeon through a whole life, so each block depends on the state the block before it
// ended in. State::Hit comes up twice: first for the throw, with the shell whole, and again when
// the egg trips. isEgg tells the two apart.
TEST_F(PigeonBodyTest, AThrownEggLandsRollsHatchesAndStandsUpInIdle) {
  SceneObject* o = pooler->GetPooledObject(PigeonPool());
  AI_Pigeon* p = o->GetComponent<AI_Pigeon>();
  o->transform().SetPosition({0, 2, 10});
  o->SetActive(true);
  // The pool hands out an egg held still until the grandma throws it, one point above its ceiling.
  EXPECT_EQ(p->state, State::Grabbed);
  EXPECT_TRUE(p->isEgg);
  EXPECT_EQ(p->info->hp, p->hp + 1);
  EXPECT_TRUE(p->rigid->isKinematic);
  EXPECT_FALSE(p->agent->Enabled());
  EXPECT_TRUE(p->eggRend[0]->Enabled());
  EXPECT_FALSE(p->pigeonRend[0]->Enabled());

  // The velocity is set while the body is still kinematic, and CallThrow then hands the body over
  // to physics.
  p->rigid->velocity = {0, 2, 2};
  p->CallThrow();
  EXPECT_EQ(p->state, State::Hit);
  EXPECT_TRUE(p->firstThrow);
  EXPECT_FALSE(p->rigid->isKinematic);

  ASSERT_TRUE(RunUntilState(p, State::Egg, 5)) << "the thrown egg lands";
  EXPECT_TRUE(p->shockWave->ActiveSelf());
  EXPECT_FALSE(p->firstThrow);
  EXPECT_TRUE(p->isEgg) << "landing does not break the egg";
  Run(1.5f);
  EXPECT_FALSE(p->frontHit->record) << "the rolling egg runs over what it meets";

  // Rolling time is up: the egg trips, breaks and tumbles, then stands up as a grown pigeon.
  ASSERT_TRUE(RunUntilState(p, State::Hit, 15));
  EXPECT_FALSE(p->isEgg);
  EXPECT_TRUE(p->eggShards->sceneObject().ActiveSelf());
  EXPECT_TRUE(p->pigeonRend[0]->Enabled());
  EXPECT_FALSE(p->eggRend[0]->Enabled());
  EXPECT_TRUE(p->frontHit->record);
  ASSERT_TRUE(RunUntilState(p, State::Idle, 20));
  EXPECT_TRUE(p->rigid->isKinematic);
  // Checks the pose as well as the state: tumbling leaves the body at any angle, and Idle must not
  // begin with the pigeon tilted or hanging above the ground.
  EXPECT_LT(Vector3::Angle(p->transform().Up(), Vector3::Up()), 1.5f) << "upright again";
  EXPECT_NEAR(p->transform().Position().y, 0, 0.2f);
  // Wander is entered because it runs with the agent switched on, and only an enabled agent can
  // report whether it is on the mesh.
  p->UpdateState(State::Wander);
  EXPECT_TRUE(p->agent->isOnNavMesh()) << "stood up on the walkable surface";
}

TEST_F(PigeonBodyTest, UpdateStateRestartsOnlyOnChangeOrForceAndAlwaysTidiesTheMarks) {
  Calm();
  AI_Pigeon* p = placed[0];
  ASSERT_EQ(p->state, State::Idle);
  // A copy of the handle, kept for two uses: comparing it shows whether a new routine was started,
  // and after the forced restart it can still be asked whether the old one was stopped.
  const Routine before = p->stateRoutine;
  // Both marks are set by hand first, so finding them cleared proves that UpdateState tidies up
  // even on the path that starts no routine.
  p->blink->SetEnabled(true);
  p->isSteal = true;
  p->UpdateState(State::Idle, false);
  EXPECT_EQ(p->stateRoutine, before) << "same state without force starts nothing";
  EXPECT_FALSE(p->blink->Enabled());
  EXPECT_FALSE(p->isSteal);
  p->UpdateState(State::Idle, true);
  EXPECT_NE(p->stateRoutine, before);
  EXPECT_FALSE(before.IsRunning());

  p->UpdateState(State::Grabbed, false);
  EXPECT_FALSE(p->stateRoutine.IsRunning()) << "Grabbed runs no routine";
  EXPECT_FALSE(p->agent->Enabled());
  EXPECT_TRUE(p->rigid->isKinematic);

  // Each state's body mode and marks.
  struct Case {
    State state;
    bool agentOn, stars, eyebrows;
  };
  // The cases run in this order on the same pigeon, so each one also checks that the marks of the
  // one before are undone. Stun turns the stars on, for example, and Return must find them off
  // again.
  for (const Case c : {Case{State::Wander, true, false, false}, Case{State::Sit, false, false, false},
                       Case{State::Stun, false, true, false}, Case{State::Return, true, false, false},
                       Case{State::Attack, false, false, true}}) {
    p->UpdateState(c.state, false);
    EXPECT_EQ(p->agent->Enabled(), c.agentOn) << static_cast<int>(c.state);
    EXPECT_EQ(p->stars->Enabled(), c.stars) << static_cast<int>(c.state);
    EXPECT_EQ(p->eyebrows->Enabled(), c.eyebrows) << static_cast<int>(c.state);
  }
}

TEST_F(PigeonBodyTest, WandersAroundHomeAndComesBackToIdle) {
  AI_Pigeon* p = Spawn({6, 0, -10});
  Frames(2);
  const Vector3 home = p->rootPosition->transform().Position();
  EXPECT_EQ(p->rootPosition->transform().Parent(), nullptr) << "the home marker stands apart while out";
  p->UpdateState(State::Wander);
  EXPECT_FALSE(p->think);
  // Taken by value on entry, so that arrival is later measured against the goal chosen here even
  // if currentDestination changes.
  const Vector3 goal = p->currentDestination;
  // Both points are flattened to y = 0 so that a difference in height does not count against the
  // radius. The last term leaves half a metre of slack.
  EXPECT_LE(Vector3::Distance({goal.x, 0, goal.z}, {home.x, 0, home.z}), p->wanderRadius + p->wanderMinimum + 0.5f);
  ASSERT_TRUE(RunUntilState(p, State::Idle, 10));
  EXPECT_LT(Vector3::Distance(p->transform().Position(), goal), 1.0f);
}

TEST_F(PigeonBodyTest, RoamsItsLoopAndACarrierRunsFromThePlayerThenRoamsOnTheSameStretch) {
  Calm();
  AI_Pigeon* p = Spawn({-8, 0, -6});
  Frames(1);
  // The loop is handed over before Roam is entered, because Roam walks these points.
  p->wayPoints = world.Find("Paths")->GetComponent<AI_PathManager>()->paths[0].wayPoints;
  p->UpdateState(State::Roam);
  EXPECT_TRUE(p->think);
  Run(6);
  EXPECT_EQ(p->state, State::Roam);
  EXPECT_GT(Vector3::Distance(p->transform().Position(), {-8, 0, -6}), 5.0f) << "walks the loop";

  // It carries food, and the player comes close.
  SceneObject* carried = &food[1]->sceneObject();
  // The hook and grabbedObject are set up directly, which makes the pigeon a carrier without going
  // through seeking, eating and stealing first.
  AI_Methods::GrabItem(&p->sceneObject(), carried, p->hook.Get());
  p->info->grabbedObject = carried;
  SceneObject* player = PlayerManager::Instance() ? &PlayerManager::Instance()->sceneObject() : nullptr;
  ASSERT_NE(player, nullptr);
  // 2 m away along z. The move is made relative to the pigeon because after six seconds of roaming
  // its position is not known in advance.
  player->transform().SetPosition(p->transform().Position() + Vector3{0, 0, 2});
  ASSERT_TRUE(RunUntilState(p, State::Run, 2));
  EXPECT_EQ(p->info->selectedActor.Get(), player);
  EXPECT_FALSE(p->think);

  player->transform().SetPosition({0, 0, -24});
  ASSERT_TRUE(RunUntilState(p, State::Roam, 6)) << "the chaser is out of range";
  EXPECT_FALSE(p->think) << "a carrier takes no decisions";
  EXPECT_FALSE(p->fromRun) << "Roam took the stretch Run left";
}

TEST_F(PigeonBodyTest, GoingBackToThePoolFreesTheEatingPlaceAndLeavesTheFollowers) {
  Calm();
  AI_Pigeon* eater = placed[0];
  AI_Pigeon* chaser = placed[1];
  eater->info->selectedObject = &food[0]->sceneObject();
  // The eating place is claimed inside this call, so hasSlot can be checked before any frame runs.
  eater->UpdateState(State::Seek);
  ASSERT_TRUE(eater->hasSlot);
  // The pointer is kept because the eater drops its own claim when it is switched off, and the
  // place's busy flag must still be readable then.
  Item::RadialSlot* slot = eater->slotSubscription;
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(slot->busy);

  chaser->info->selectedActor = &eater->sceneObject();
  chaser->UpdateState(State::Engage);
  // An engaged pigeon registers as a follower only after its glint, so the wait is the delay plus
  // the hold, with 0.1 s to spare.
  Run(chaser->blinkDelay + chaser->blinkHold + 0.1f);
  ASSERT_TRUE(chaser->didRegister);
  ASSERT_EQ(eater->info->followers.size(), 1u);

  // The chaser goes first, while the eater is still out, so that its removal from the eater's list
  // can be told apart from the eater's own clean-up.
  chaser->sceneObject().SetActive(false);
  EXPECT_TRUE(eater->info->followers.empty());
  EXPECT_FALSE(chaser->didRegister);
  eater->sceneObject().SetActive(false);
  EXPECT_FALSE(slot->busy);
  EXPECT_FALSE(eater->hasSlot);
  EXPECT_EQ(eater->state, State::Grabbed);
  EXPECT_TRUE(eater->isEgg) << "comes back as an egg";
}

TEST_F(PigeonBodyTest, AWalkerThatMakesNoProgressRerollsItsAvoidancePriority) {
  AI_Pigeon* p = placed[2];
  const std::size_t before = logs.size();
  // The first argument is the place the walker is compared with. Passing its current position
  // gives a distance of 0, which is below the threshold and causes a reroll; the later call passes
  // a point 1 m away, which counts as progress.
  p->MoveMeter(p->transform().Position(), p->moveTreshold);
  ASSERT_EQ(logs.size(), before + 1);
  // rfind with position 0 can match only at the start of the string, so this is a prefix test.
  EXPECT_EQ(logs.back().rfind("priority reroll   ", 0), 0u);
  EXPECT_GE(p->agent->avoidancePriority, 1);
  EXPECT_LE(p->agent->avoidancePriority, 100);
  p->MoveMeter(p->transform().Position() + Vector3{1, 0, 0}, p->moveTreshold);
  EXPECT_EQ(logs.size(), before + 1) << "a walker that moved is left alone";
}

TEST_F(PigeonBodyTest, AWandererThatCannotGetAnywhereGivesUpAfterItsStuckTestsAndIdles) {
  AI_Pigeon* p = Spawn({6, 0, -10});
  Run(1.2f);
  p->walkSpeed = 0;  // it cannot make a step
  // Earlier rerolls are counted first, because the log holds everything since the level was loaded
  // and only those added by this wander matter.
  const int rerollsBefore = static_cast<int>(std::count_if(
      logs.begin(), logs.end(), [](const std::string& l) { return l.rfind("priority reroll", 0) == 0; }));
  p->UpdateState(State::Wander);
  // Together with the next wait this brackets the moment of giving up: still wandering 3 s after
  // the start, and idle no later than 4.5 s.
  Run(3);
  EXPECT_EQ(p->state, State::Wander) << "rerolls its priority and keeps trying for a while";
  ASSERT_TRUE(RunUntilState(p, State::Idle, 1.5f));
  const int rerolls = static_cast<int>(std::count_if(
      logs.begin(), logs.end(), [](const std::string& l) { return l.rfind("priority reroll", 0) == 0; }));
  // A lower bound only: giving up takes at least kGiveUpTicks failed tests, each of which logs a
  // reroll.
  EXPECT_GE(rerolls - rerollsBefore, AI_Pigeon::kGiveUpTicks);
}

}  // namespace
}  // namespace peck::testing
