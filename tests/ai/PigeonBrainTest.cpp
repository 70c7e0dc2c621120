// The pigeon's brain on the pigeon test level: its dice, its cooldowns, what it sees and what it picks.
#include <array>

#include "ai/PigeonLevel.h"
#include "platform/Random.h"
#include "platform/Time.h"

namespace peck::testing {
namespace {

// Leaves a single active pigeon with its brain running, so that any change of state comes from
// that brain or from the test itself. Tests steer it through actionPercent, which decides how
// often a pass picks, and actionDice, which weights what is picked.
class PigeonBrainTest : public PigeonLevel {
 protected:
  void SetUp() override {
    PigeonLevel::SetUp();
    Calm();
    // One pigeon thinks; the others are put away so that nothing else acts on it.
    for (std::size_t i = 1; i < placed.size(); ++i) placed[i]->sceneObject().SetActive(false);
    p = placed[0];
    brain = p->brain.Get();
    // The brain picks nothing while this is false, so without it every test that waits for a
    // decision would time out.
    match->matchRunning = true;
  }
  SceneObject* Bomb() {
    // Walks the roots by hand because world.Find does not return an object that is switched off,
    // and the bomb starts that way. Returns null when there is none.
    for (SceneObject* root : world.Roots())
      if (root && root->Name() == "Bomb") return root;
    return nullptr;
  }
  /// Runs `passes` brain passes and counts the picks that found no action ("something is wrong").
  int WrongPicks(int passes) {
    const int before = Count(logs, "something is wrong");
    // 0.1 s at 72 Hz is 7.2 frames, which rounds up to 8 whole frames, so 1500 passes take 12000
    // frames.
    Frames(passes * 8);  // a pass of 0.1 s lasts 8 frames at 72 Hz
    return Count(logs, "something is wrong") - before;
  }
  AI_Pigeon* p = nullptr;
  AI_PigeonBrain* brain = nullptr;
};

TEST(PigeonBrainDiceTest, AWeightedDrawFollowsItsWeightsAndFindsNothingWithoutAny) {
  World world(7);
  const std::vector<int> weights{20, 20, 5, 10, 50};
  std::array<int, 5> hits{};
  // The weights add up to 105, so 105000 rolls give 1000 expected hits per unit of weight: the
  // entry weighing 5 should come up about 5000 times. The tolerance of 0.006 allows 630 hits
  // either way.
  constexpr int kRolls = 105000;
  for (int i = 0; i < kRolls; ++i) {
    const int pick = AI_PigeonBrain::MultiDice(weights);
    ASSERT_GE(pick, 0);
    ASSERT_LT(pick, 5);
    ++hits[static_cast<std::size_t>(pick)];
  }
  for (std::size_t i = 0; i < weights.size(); ++i)
    EXPECT_NEAR(static_cast<double>(hits[i]) / kRolls, weights[i] / 105.0, 0.006) << "entry " << i;
  // With no weight at all there is no valid index to return, so a list of zeros and an empty list
  // both give -1, which callers must check before indexing.
  EXPECT_EQ(AI_PigeonBrain::MultiDice({0, 0, 0, 0, 0}), -1);
  EXPECT_EQ(AI_PigeonBrain::MultiDice({}), -1);
  // Entries of weight 0 must not come up, even next to one that has weight, so index 2 is the only
  // legal result on every roll.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(AI_PigeonBrain::MultiDice({0, 0, 7, 0}), 2);
}

TEST_F(PigeonBrainTest, ThePercentRollPicksOnAtOrBelowItsPercentAndNeverWhileTheMatchIsOff) {
  brain->actionDice = {0, 0, 0, 0, 0};  // every pick finds no action, and no cooldown starts
  struct Case {
    int actionPercent;
    double share;
  };
  // The shares fit a roll of 0 to 99 that picks at or below the percent: 20 accepts the 21 values
  // from 0 to 20, 0 still accepts one value in a hundred, and 99 accepts them all.
  for (const Case c : {Case{0, 0.01}, Case{20, 0.21}, Case{99, 1.0}}) {
    brain->actionPercent = c.actionPercent;
    const int passes = 1500;
    const double share = static_cast<double>(WrongPicks(passes)) / passes;
    // The tolerance is tighter for the smallest share because 0.01 with 0.035 of slack would also
    // accept no picks at all. With 0.008, at least 3 of the 1500 passes must pick.
    EXPECT_NEAR(share, c.share, c.share < 0.05 ? 0.008 : 0.035) << "actionPercent " << c.actionPercent;
  }
  match->matchRunning = false;
  EXPECT_EQ(WrongPicks(50), 0);
}

TEST_F(PigeonBrainTest, AnActionStartsItsCooldownDuringWhichNothingIsPickedAndAHitClearsIt) {
  brain->actionPercent = 100;
  brain->actionDice = {0, 0, 1, 0, 0};  // idling only: the body stays in Idle
  ASSERT_TRUE(RunUntil([&] { return brain->attackCool; }, 0.3f)) << "the first pass picks";
  const long start = Time::FrameCount();
  EXPECT_TRUE(brain->coolDownRoutine.IsRunning());
  ASSERT_TRUE(RunUntil([&] { return !brain->attackCool; }, brain->idleCoolDownTime + 1));
  // The time is derived from counted frames, so it follows the simulated clock and not how fast
  // the test runs.
  const float held = static_cast<float>(Time::FrameCount() - start) * kDt;
  EXPECT_NEAR(held, brain->idleCoolDownTime, 0.1f);
  ASSERT_TRUE(RunUntil([&] { return brain->attackCool; }, 0.3f)) << "the next pass picks again";

  Peck(p, p->transform().Position() + Vector3{0, 0.3f, -1}, 2, 1, true);
  // No frame runs between the peck and these checks, so the hit itself must clear the cooldown and
  // stop its routine.
  EXPECT_FALSE(brain->attackCool);
  EXPECT_FALSE(brain->coolDown);
  EXPECT_FALSE(brain->coolDownRoutine.IsRunning());
  Run(1);
  EXPECT_FALSE(brain->attackCool) << "no decisions while tumbling";
}

TEST_F(PigeonBrainTest, ABombInTheSensorSendsThePigeonFleeingAtOnceAndHoldsTheDiceForTheEscapeCooldown) {
  brain->actionPercent = 100;
  // With every weight at 0 the dice cannot cause the escape, and each roll they make leaves a log
  // line, which is how the cooldown is checked further down.
  brain->actionDice = {0, 0, 0, 0, 0};
  SceneObject* bomb = Bomb();
  ASSERT_NE(bomb, nullptr);
  bomb->transform().SetPosition(p->transform().Position() + Vector3{0, 0.3f, 3});
  bomb->SetActive(true);
  // Two passes of 8 frames take 0.22 s, so 0.15 s is too short for seeing the bomb in one pass and
  // reacting in the next.
  ASSERT_TRUE(RunUntilState(p, State::Escape, 0.15f)) << "in the same pass the bomb is seen";
  EXPECT_EQ(p->info->selectedActor.Get(), bomb);
  EXPECT_TRUE(brain->attackCool);
  const int wrongBefore = Count(logs, "something is wrong");
  Run(2);
  EXPECT_GT(Vector3::Distance(p->transform().Position(), bomb->transform().Position()), 4.0f) << "flees";
  bomb->SetActive(false);
  ASSERT_TRUE(RunUntilState(p, State::Idle, 0.5f));
  // Since the escape began, at most 2 + 0.5 + (cooldown - 3) seconds have passed, half a second
  // short of the cooldown. The further 1.5 s below bring it to at least half a second beyond.
  Run(brain->escapeCoolDownTime - 3);
  EXPECT_EQ(Count(logs, "something is wrong"), wrongBefore) << "no dice until the cooldown has run";
  Run(1.5f);
  EXPECT_GT(Count(logs, "something is wrong"), wrongBefore);
}

TEST_F(PigeonBrainTest, AttackAndSeekWithNothingToGoForChangeNothingAndStartNoCooldown) {
  // Nothing in front, nothing seen.
  brain->visiblePlayers.clear();
  brain->visiblePigeons.clear();
  // Called directly, past the dice. No frame runs after the lists are cleared, so no brain pass
  // can refill them first.
  brain->DoAttack();
  EXPECT_EQ(p->state, State::Idle);
  EXPECT_FALSE(brain->attackCool);

  // No bread within reach.
  p->seekMaxDistance = 0.5f;
  // An earlier choice is dropped so that DoSeek has to search for itself.
  p->info->selectedObject.Reset();
  brain->DoSeek();
  EXPECT_EQ(p->state, State::Idle);
  EXPECT_FALSE(brain->attackCool);

  // Bread within reach: the nearest piece is sought.
  p->seekMaxDistance = 15;
  brain->DoSeek();
  EXPECT_EQ(p->state, State::Seek);
  EXPECT_EQ(p->info->selectedObject.Get(), &food[0]->sceneObject());
  EXPECT_TRUE(brain->attackCool);
}

TEST_F(PigeonBrainTest, ItSeesWhatIsInItsViewConeOrVeryNearAndAttacksWhatItSees) {
  AI_Pigeon* ahead = placed[1];
  AI_Pigeon* behind = placed[2];
  const Vector3 at = p->transform().Position();
  const Vector3 forward = p->transform().Forward();
  ahead->sceneObject().transform().SetPosition(at + forward * 3);
  behind->sceneObject().transform().SetPosition(at - forward * 3);
  ahead->sceneObject().SetActive(true);
  behind->sceneObject().SetActive(true);
  const std::vector<Ref<SceneObject>> both{&ahead->sceneObject(), &behind->sceneObject()};
  std::vector<Ref<SceneObject>> seen;
  brain->TestVisible(seen, both);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Get(), &ahead->sceneObject());
  // Within actionDistance x stopping distance, a pigeon behind is noticed too.
  behind->sceneObject().transform().SetPosition(at - forward * 0.3f);
  // The same vector is passed again and must hold 2 entries, not 3: a call replaces the earlier
  // result and does not add to it.
  brain->TestVisible(seen, both);
  EXPECT_EQ(seen.size(), 2u);

  // Moved back out of the near range before the brain decides, so that only the pigeon ahead is a
  // possible target.
  behind->sceneObject().transform().SetPosition(at - forward * 3);
  Frames(2);
  brain->actionPercent = 100;
  brain->actionDice = {0, 0, 0, 0, 1};  // attacking only
  ASSERT_TRUE(RunUntilState(p, State::Engage, 0.3f));
  EXPECT_EQ(p->info->selectedActor.Get(), &ahead->sceneObject()) << "the one it sees";
  EXPECT_TRUE(brain->attackCoolRoutine.IsRunning() && brain->coolDownRoutine.IsRunning());
}

TEST_F(PigeonBrainTest, AnEatingPigeonTurnsThiefWhenItsStealRollsSucceed) {
  brain->stealPercent = 100;
  // Kept at the lowest setting until the pigeon is eating, so that a pick is unlikely to interrupt
  // the walk to the bread. It is raised once Eat is reached.
  brain->actionPercent = 0;
  p->info->selectedObject = &food[0]->sceneObject();
  p->UpdateState(State::Seek);
  ASSERT_TRUE(RunUntilState(p, State::Eat, 8));
  brain->actionPercent = 100;
  ASSERT_TRUE(RunUntilState(p, State::Roam, 2)) << "eat, steal, carry";
  EXPECT_EQ(p->info->grabbedObject.Get(), &food[0]->sceneObject());
}

}  // namespace
}  // namespace peck::testing
