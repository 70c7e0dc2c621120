// Seeking, eating, stealing, engaging, pecking and fleeing on the pigeon test level.
#include <set>

#include "ai/PigeonLevel.h"
#include "platform/Time.h"

namespace peck::testing {
namespace {

// The tests put the target into info->selectedObject or info->selectedActor and then call
// UpdateState, in that order, since the new state acts on what is selected. This drives the body's
// states directly, without waiting for the brain to choose them.
class PigeonFoodTest : public PigeonLevel {
 protected:
  void SetUp() override {
    PigeonLevel::SetUp();
    Calm();
  }
  /// Counts the bites delivered to a piece of food and keeps the last record.
  struct Bites {
    int count = 0;
    SceneObject* caller = nullptr;
    // These start as the opposite of what a bite should deliver, so the checks can pass only if a
    // hit really wrote them.
    bool isPick = false, isAttack = true, force = false;
    int damage = 0;
  };
  // The listener holds a reference to the caller's Bites, which must therefore outlive every hit
  // delivered to the item. The record's fields are read inside the hook, while they still describe
  // that hit.
  void WatchBites(Item* item, Bites& bites) {
    RayHit* record = item->GetComponent<RayHit>();
    record->Hit.AddListener([record, &bites] {
      ++bites.count;
      bites.caller = record->caller.Get();
      bites.isPick = record->isPick;
      bites.isAttack = record->isAttack;
      bites.force = record->force;
      bites.damage = record->damage;
    });
  }
};

TEST_F(PigeonFoodTest, SeekersClaimFreePlacesOnlyOnceAndTheOneLeftOverGoesBackToIdle) {
  Item* piece = food[0];
  // The count matters: with four places and five seekers, exactly one pigeon must be left without.
  ASSERT_EQ(piece->radials.size(), 4u);
  std::vector<AI_Pigeon*> seekers(placed.begin(), placed.begin() + 5);
  for (AI_Pigeon* p : seekers) {
    p->info->selectedObject = &piece->sceneObject();
    // The place is claimed during this call, so the seekers are served in loop order and the fifth
    // is the one that misses out. That is why the claims can be counted before any frame runs.
    p->UpdateState(State::Seek);
  }
  std::set<const Item::RadialSlot*> claimed;
  int holding = 0;
  for (AI_Pigeon* p : seekers)
    if (p->hasSlot) {
      ++holding;
      // The set drops duplicates, so four holders and four distinct pointers together show that no
      // two pigeons share a place.
      claimed.insert(p->slotSubscription);
      EXPECT_TRUE(p->slotSubscription->busy);
    }
  EXPECT_EQ(holding, 4);
  EXPECT_EQ(claimed.size(), 4u) << "no place is held twice";
  Frames(2);
  EXPECT_EQ(seekers[4]->state, State::Idle) << "the fifth found no free place";

  // The first seeker took the place nearest to it.
  const Vector3 at = seekers[0]->transform().Position();
  for (const Item::RadialSlot& r : piece->radials)
    EXPECT_LE(Vector3::Distance(seekers[0]->slotSubscription->slot->transform().Position(), at),
              Vector3::Distance(r.slot->transform().Position(), at) + 1e-4f);
}

TEST_F(PigeonFoodTest, AnEaterTakesABitePerEatTimeAsAPickFromItselfAndGivesItsPlaceBackWhenPushedOff) {
  Bites bites;
  WatchBites(food[0], bites);
  AI_Pigeon* p = placed[0];
  p->info->selectedObject = &food[0]->sceneObject();
  p->UpdateState(State::Seek);
  ASSERT_TRUE(RunUntilState(p, State::Eat, 8));
  const long start = Time::FrameCount();
  ASSERT_TRUE(RunUntil([&] { return bites.count == 1; }, 2 * p->eatTime));
  const long first = Time::FrameCount();
  ASSERT_TRUE(RunUntil([&] { return bites.count == 2; }, 2 * p->eatTime));
  // AI ticks last whole frames (8 at 72 Hz for 0.1 s), so eatTime of ticks takes a little longer.
  for (const float waited : {static_cast<float>(first - start) * kDt, static_cast<float>(Time::FrameCount() - first) * kDt}) {
    EXPECT_GE(waited, p->eatTime);
    // A tick planned for 0.1 s lasts 8/72 = 0.111 s, about 11 % longer, which fits under the 15 %
    // allowed here.
    EXPECT_LE(waited, p->eatTime * 1.15f);
  }
  EXPECT_EQ(Count(logs, "P I G E O N = ate bread"), 2);
  EXPECT_EQ(bites.caller, &p->sceneObject());
  EXPECT_TRUE(bites.isPick && bites.force);
  EXPECT_FALSE(bites.isAttack);
  EXPECT_EQ(bites.damage, 1);
  EXPECT_EQ(food[0]->hp, food[0]->setHp - 2) << "the bread took the bites";
  EXPECT_EQ(p->state, State::Eat);

  // Pushed out of reach of its place: it stops eating and the place is free again.
  Item::RadialSlot* slot = p->slotSubscription;
  // Three metres are enough to break off the meal. The slot was read beforehand because the pigeon
  // gives up its claim as it stops.
  p->transform().SetPosition(p->transform().Position() + Vector3{3, 0, 0});
  ASSERT_TRUE(RunUntilState(p, State::Idle, 1));
  EXPECT_FALSE(slot->busy);
  EXPECT_FALSE(p->hasSlot);
}

TEST_F(PigeonFoodTest, WithNoEatTimeABiteLandsOnEveryTickUntilTheBreadIsGone) {
  Bites bites;
  WatchBites(food[1], bites);
  AI_Pigeon* p = placed[4];
  // With no time to wait, each tick's check succeeds at once, so the pace is set by the tick
  // alone.
  p->eatTime = 0;
  p->info->selectedObject = &food[1]->sceneObject();
  p->UpdateState(State::Seek);
  ASSERT_TRUE(RunUntilState(p, State::Eat, 8));
  Run(0.5f);
  EXPECT_GE(bites.count, food[1]->setHp) << "a bite per tick, on until the bread is gone";
  // 0.5 s is 36 frames, or 4.5 ticks of 8 frames, so no more than 5 bites can fit.
  EXPECT_LE(bites.count, 5);
  EXPECT_EQ(food[1]->hp, 0);
  // The piece may stay active for a while after its hp reaches 0, hence a wait and not an
  // immediate check.
  ASSERT_TRUE(RunUntil([&] { return !food[1]->sceneObject().ActiveSelf(); }, 3)) << "eaten up, back to its pool";
  ASSERT_TRUE(RunUntilState(p, State::Idle, 1));
}

TEST_F(PigeonFoodTest, AThiefCarriesTheFoodOffAndTheOthersChaseItAsFollowers) {
  AI_Pigeon* thief = placed[0];
  AI_Pigeon* eater = placed[1];
  AI_Pigeon* seeker = placed[3];
  SceneObject* piece = &food[0]->sceneObject();
  for (AI_Pigeon* p : {thief, eater}) {
    p->info->selectedObject = piece;
    p->UpdateState(State::Seek);
  }
  ASSERT_TRUE(RunUntil([&] { return thief->state == State::Eat && eater->state == State::Eat; }, 8));
  // Sent off only once the other two are eating, so that it is still on its way when the food is
  // stolen. An eater and a seeker react differently to the theft.
  seeker->info->selectedObject = piece;
  seeker->UpdateState(State::Seek);
  ASSERT_TRUE(seeker->hasSlot);

  // Set by hand in place of the brain's steal roll. It has to wait until Eat has been entered,
  // because UpdateState clears this flag.
  thief->isSteal = true;
  ASSERT_TRUE(RunUntilState(thief, State::Roam, 3));
  EXPECT_EQ(thief->info->grabbedObject.Get(), piece);
  EXPECT_EQ(piece->transform().Parent(), &thief->hook->transform()) << "hangs at the beak";
  EXPECT_TRUE(food[0]->isGrabbed);
  EXPECT_EQ(food[0]->grabber.Get(), &thief->sceneObject());
  EXPECT_EQ(Count(logs, "P I G E O N = bread stolen"), 1);
  EXPECT_FALSE(thief->think) << "a carrier takes no decisions";

  Frames(2);
  EXPECT_EQ(eater->state, State::Idle) << "the food it ate was taken";
  // The seeker, still on its way, turns on the thief and follows it.
  ASSERT_TRUE(RunUntilState(seeker, State::Engage, 1));
  EXPECT_EQ(seeker->info->selectedActor.Get(), &thief->sceneObject());
  EXPECT_TRUE(seeker->brain->attackCool) << "the seeker's brain cools down";
  ASSERT_TRUE(RunUntil([&] { return seeker->didRegister; }, 1));
  ASSERT_EQ(thief->info->followers.size(), 1u);
  EXPECT_EQ(thief->info->followers[0].Get(), &seeker->sceneObject());

  // Hit, the thief lets go of the food.
  Peck(thief, thief->transform().Position() + Vector3{0, 0, -1}, 2, 1, true);
  // The food is released inside the hit itself, with no frame in between, and both sides must
  // agree: the thief forgets the piece, and the piece is no longer marked as grabbed or parented
  // to the hook.
  EXPECT_FALSE(thief->info->grabbedObject);
  EXPECT_FALSE(food[0]->isGrabbed);
  EXPECT_EQ(piece->transform().Parent(), nullptr);
}

TEST_F(PigeonFoodTest, AnEngagedPigeonClosesInAndPecksItsTarget) {
  AI_Pigeon* attacker = placed[0];
  AI_Pigeon* target = placed[3];
  // Read before the engagement begins, so that the loss can be compared with exactly one peck's
  // attackDamage.
  const int hpBefore = target->info->hp;
  attacker->info->selectedActor = &target->sceneObject();
  attacker->UpdateState(State::Engage);
  EXPECT_TRUE(attacker->eyebrows->Enabled());
  ASSERT_TRUE(RunUntil([&] { return attacker->blink->Enabled(); }, 1)) << "the glint shows";
  ASSERT_TRUE(RunUntil([&] { return attacker->didRegister; }, 1));
  EXPECT_EQ(target->info->followers.size(), 1u);
  ASSERT_TRUE(RunUntilState(attacker, State::Attack, 6));
  // Following covers only the approach. The attacker must leave the target's list on reaching
  // Attack, or the target would go on counting a pigeon that has already arrived.
  EXPECT_FALSE(attacker->didRegister) << "arrived, it is no follower any more";
  EXPECT_TRUE(target->info->followers.empty());
  ASSERT_TRUE(RunUntilState(target, State::Hit, 2)) << "the peck lands";
  EXPECT_EQ(target->info->hp, hpBefore - attacker->attackDamage);
  EXPECT_EQ(target->rayHit->caller.Get(), &attacker->sceneObject());
  EXPECT_FALSE(target->rayHit->force) << "a pigeon's peck is not forced";
  ASSERT_TRUE(RunUntilState(attacker, State::Idle, 2)) << "one engagement, one peck";
}

TEST_F(PigeonFoodTest, AnEngagementEndsOnATargetThatIsTooFarOrGoneAndAHitEndsTheFollowing) {
  AI_Pigeon* attacker = placed[0];
  AI_Pigeon* target = placed[3];
  attacker->info->selectedActor = &target->sceneObject();
  attacker->UpdateState(State::Engage);
  Run(attacker->blinkDelay + attacker->blinkHold + 0.05f);
  ASSERT_TRUE(attacker->didRegister);
  // Puts the target 10 m more than engageMaxDistance beyond z = -5, so the small distance the
  // attacker has covered by then cannot bring it back into range.
  target->transform().SetPosition({0, 0, -5 - attacker->engageMaxDistance - 10});
  ASSERT_TRUE(RunUntilState(attacker, State::Idle, 2));
  EXPECT_FALSE(attacker->info->selectedActor);
  EXPECT_TRUE(target->info->followers.empty());

  // Hit while it follows, it is no follower any more.
  target->transform().SetPosition(attacker->transform().Position() + Vector3{0, 0, 8});
  // Has to be set again, because giving up the first engagement cleared it.
  attacker->info->selectedActor = &target->sceneObject();
  attacker->UpdateState(State::Engage);
  Run(attacker->blinkDelay + attacker->blinkHold + 0.05f);
  ASSERT_EQ(target->info->followers.size(), 1u);
  Peck(attacker, attacker->transform().Position() + Vector3{0, 0.3f, -1}, 2, 1, true);
  EXPECT_TRUE(target->info->followers.empty());
  EXPECT_FALSE(attacker->didRegister);
  // Waits out the tumble, so that the next engagement starts from a standing pigeon.
  ASSERT_TRUE(RunUntilState(attacker, State::Idle, 10));

  attacker->info->selectedActor = &target->sceneObject();
  attacker->UpdateState(State::Engage);
  // Switched off before a single frame of the engagement runs, so the target vanishes before the
  // attacker has registered with it. The cases above cover a follower that is already registered.
  target->sceneObject().SetActive(false);
  ASSERT_TRUE(RunUntilState(attacker, State::Idle, 2));
}

TEST_F(PigeonFoodTest, AnEscapeFromABombThatIsSwitchedOffEndsAtOnce) {
  AI_Pigeon* p = placed[2];
  // This lookup is expected to fail, as Find skips objects that are switched off. The search
  // through the roots below is what gets hold of the bomb.
  SceneObject* bomb = world.Find("Bomb");
  ASSERT_EQ(bomb, nullptr) << "the stand-in starts switched off";
  SceneObject* standIn = nullptr;
  for (SceneObject* root : world.Roots())
    if (root && root->Name() == "Bomb") standIn = root;
  ASSERT_NE(standIn, nullptr);
  standIn->transform().SetPosition(p->transform().Position() + Vector3{0, 0.3f, 1.5f});
  standIn->SetActive(true);
  // The escape runs from whatever is selected here, so it is set before the state is entered.
  p->info->selectedActor = standIn;
  p->UpdateState(State::Escape);
  EXPECT_TRUE(p->locked);
  Run(1);
  EXPECT_EQ(p->state, State::Escape);
  // The pigeon starts about 1.53 m away (1.5 m along z and 0.3 m up), so a distance above 2 m
  // shows that it really moved off.
  EXPECT_GT(Vector3::Distance(p->transform().Position(), standIn->transform().Position()), 2.0f) << "runs away";
  standIn->SetActive(false);
  ASSERT_TRUE(RunUntilState(p, State::Idle, 0.5f));
}

}  // namespace
}  // namespace peck::testing
