// Pecks, tumbling, standing up, the stun, healing, invincibility, rebounds, droppings and falling out of the
// level, on the pigeon test level.
#include "ai/PigeonLevel.h"
#include "audio/SoundManager.h"
#include "audio/SoundPooler.h"
#include "platform/audio/AudioSource.h"
#include "platform/Time.h"
#include "platform/animation/Animator.h"

namespace peck::testing {
namespace {

// Each test delivers hits with Peck, which writes the pigeon's own rayHit record and fires it at
// once, then steps 1/72 s frames until the pigeon reaches an expected state. Two numbers carry the
// health rules: info->hp is the present health and the pigeon's own hp is the ceiling it heals
// towards. Effects of the hit call itself are checked straight after Peck, while physics, healing
// and timers need frames to run first. The fixture is built anew for each test, so a test may
// freely change the placed pigeons and the pools.
class PigeonHitTest : public PigeonLevel {
 protected:
  // Looks through the sources of every emitter type, since a loop may sit on any pooled source;
  // empty slots are skipped and one-shot sounds are not counted.
  static int PlayingLoops() {
    int n = 0;
    for (const AudioEmitter& type : SoundPooler::Instance()->emitters)
      for (const PooledAudio& pooled : type.sources)
        if (const AudioSource* a = pooled.audio.Get(); a && a->IsPlaying() && a->loop) ++n;
    return n;
  }
  void SetUp() override {
    PigeonLevel::SetUp();
    // Calm walks `placed`, which the base SetUp fills, so it has to come second.
    Calm();
  }
};

TEST_F(PigeonHitTest, APeckThePigeonSurvivesLowersItsCeilingAndItStandsUpInIdle) {
  AI_Pigeon* p = placed[0];
  ASSERT_EQ(p->info->hp, 3);
  ASSERT_EQ(p->hp, 3);
  // The hitter is 1 m behind and 0.3 m up, so Peck's normal is (0, -0.3, 1) normalized, about (0,
  // -0.29, 0.96). That is why the launch is looked for in +z below.
  Peck(p, p->transform().Position() + Vector3{0, 0.3f, -1}, 3, 1, true);
  EXPECT_EQ(p->state, State::Hit);
  EXPECT_EQ(p->info->hp, 2);
  EXPECT_EQ(p->hp, 2) << "damage it survives is for good";
  EXPECT_TRUE(p->hitClip == 0 || p->hitClip == 1);
  EXPECT_EQ(p->anim->GetInteger("hitCase"), p->hitClip);
  EXPECT_FALSE(p->rigid->isKinematic) << "tumbles as a free body";
  EXPECT_TRUE(p->locked);
  EXPECT_TRUE(p->invincible);
  Frames(3);
  EXPECT_GT(p->rigid->velocity.z, 0.5f) << "launched away from the hitter";

  ASSERT_TRUE(RunUntilState(p, State::Idle, 10));
  EXPECT_TRUE(p->rigid->isKinematic);
  EXPECT_LT(Vector3::Angle(p->transform().Up(), Vector3::Up()), 1.5f);
  // Three heal periods would bring 2 back to 3 if the ceiling had not dropped with the hit.
  Run(3 * p->healTime);
  EXPECT_EQ(p->info->hp, 2) << "healing never passes the ceiling";
}

TEST_F(PigeonHitTest, KnockedOutItRollsIsStunnedSitsAndHealsOnePointPerHealTime) {
  AI_Pigeon* p = placed[1];
  // Only the present health is lowered; the ceiling stays 3, so one point of damage knocks the
  // pigeon out and leaves three points to heal.
  p->info->hp = 1;
  Peck(p, p->transform().Position() + Vector3{0, 0.3f, -1}, 3, 1, true);
  EXPECT_EQ(p->info->hp, 0);
  EXPECT_EQ(p->hp, 3) << "a knock-out does not lower the ceiling";
  ASSERT_TRUE(RunUntilState(p, State::Stun, 10));
  EXPECT_TRUE(p->stars->Enabled());
  EXPECT_EQ(p->info->hp, 0) << "no healing while tumbling";
  // The extra 0.3 s, about 21 frames, leaves room for the stun timer to end on a whole frame.
  ASSERT_TRUE(RunUntilState(p, State::Sit, p->stunTime + 0.3f));
  EXPECT_FALSE(p->stars->Enabled());
  // Healing: one point per healTime of AI ticks (whole frames each) while not tumbling, up to the ceiling.
  ASSERT_TRUE(RunUntil([&] { return p->info->hp == 1; }, 2 * p->healTime));
  // Timing runs from the first healed point to the second, so the tumble and the stun before them
  // do not count.
  const long first = Time::FrameCount();
  ASSERT_TRUE(RunUntil([&] { return p->info->hp == 2; }, 2 * p->healTime));
  const float between = static_cast<float>(Time::FrameCount() - first) * kDt;
  EXPECT_GE(between, p->healTime);
  EXPECT_LE(between, p->healTime * 1.25f);
  // Health is 2 here: one period fills it to 3, and the second would show a point too many.
  Run(2 * p->healTime);
  EXPECT_EQ(p->info->hp, p->hp);
}

// The stunned sound loops on a pooled emitter; a stun cut short by a new hit or by the pigeon being
// switched off must stop it, or it plays on for good and its emitter is lost to every other sound.
TEST_F(PigeonHitTest, TheStunnedLoopStopsHoweverTheStunEnds) {
  // Each case ends the stun in its own way; everything before and after that call is the same.
  const struct {
    const char* how;
    std::function<void(AI_Pigeon*)> end;
  } cases[] = {
      {"a new hit", [](AI_Pigeon* p) { Peck(p, p->transform().Position() + Vector3{0, 0.3f, 1}, 3, 1, true); }},
      {"switched off", [](AI_Pigeon* p) { p->sceneObject().SetActive(false); }},
  };
  int at = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // A fresh pigeon for each case, so the second does not start from one that is still tumbling.
    AI_Pigeon* p = placed[static_cast<std::size_t>(at++)];
    p->info->hp = 1;
    Peck(p, p->transform().Position() + Vector3{0, 0.3f, -1}, 3, 1, true);
    ASSERT_TRUE(RunUntilState(p, State::Stun, 10));
    Frames(2);
    const AudioSource* loop = p->sound->audios[AI_Pigeon::kStunnedSound].sourceOut.Get();
    ASSERT_TRUE(loop && loop->IsPlaying() && loop->loop) << "the stunned sound plays as a loop";
    // Counted just before the stun ends, so other loops in the level cancel out and only a drop of
    // one passes.
    const int loops = PlayingLoops();
    c.end(p);
    Frames(2);
    EXPECT_EQ(PlayingLoops(), loops - 1) << "the emitter may carry a new sound, but the loop plays on";
  }
}

// Health goes 3, 2 (forced), 2 (ordinary, dropped), 1 (forced), then 0 (ordinary, once the
// invincible time is over).
TEST_F(PigeonHitTest, OrdinaryHitsDuringInvincibilityAreDroppedButForcedOnesLand) {
  AI_Pigeon* p = placed[2];
  Peck(p, p->transform().Position() + Vector3{0, 0.3f, -1}, 2, 1, true);
  ASSERT_EQ(p->info->hp, 2);
  Frames(2);
  Peck(p, p->transform().Position() + Vector3{0, 0.3f, -1}, 2, 1, false);
  EXPECT_EQ(p->info->hp, 2) << "an ordinary hit in the invincible time changes nothing";
  Peck(p, p->transform().Position() + Vector3{0, 0.3f, -1}, 2, 1, true);
  EXPECT_EQ(p->info->hp, 1) << "a forced one lands";
  // Waits for the flag itself, allowing the whole invincible time counted from the second forced
  // hit.
  ASSERT_TRUE(RunUntil([&] { return !p->invincible; }, p->invincibilityTime + 0.2f));
  Peck(p, p->transform().Position() + Vector3{0, 0.3f, -1}, 2, 1, false);
  EXPECT_EQ(p->info->hp, 0);
}

TEST_F(PigeonHitTest, AnEggStartsAPointAboveItsCeilingAndHealingPullsItDown) {
  // Taken straight from the pool rather than through Spawn, which would clear isEgg and give a
  // grown pigeon.
  SceneObject* o = pooler->GetPooledObject(PigeonPool());
  AI_Pigeon* p = o->GetComponent<AI_Pigeon>();
  o->transform().SetPosition({5, 0, 10});
  o->SetActive(true);
  EXPECT_EQ(p->info->hp, p->hp + 1);
  // At 0.9 of a heal period the extra point must still be there; the next wait brings the total to
  // 1.3 periods, enough for one step down.
  Run(p->healTime * 0.9f);
  EXPECT_EQ(p->info->hp, p->hp + 1);
  Run(p->healTime * 0.4f);  // an AI tick lasts whole frames, so healTime of ticks takes a little longer
  EXPECT_EQ(p->info->hp, p->hp);
}

TEST_F(PigeonHitTest, ATumblingPigeonPassesItsHitOnToThoseItFliesIntoButNotBackToItsHitter) {
  AI_Pigeon* flyer = placed[3];  // (0, 0, -5)
  AI_Pigeon* struck = placed[0];  // (0, 0, 1)
  const int hpBefore = struck->info->hp;
  // A blast from behind sends the flyer north along the ground into the other pigeon.
  flyer->verticalHitFactor = 0.05f;
  // The flyer starts 6 m south of the other pigeon. The blast comes from 0.5 m behind and 0.2 m up
  // and does no damage, so any health the struck pigeon lost would have to come from the rebound.
  Peck(flyer, flyer->transform().Position() + Vector3{0, 0.2f, -0.5f}, 14, 0, true);
  ASSERT_TRUE(RunUntilState(struck, State::Hit, 1.5f)) << "the rebound reached the pigeon in the way";
  // The flyer itself is recorded as the caller, not the object that hit the flyer.
  EXPECT_EQ(struck->rayHit->caller.Get(), &flyer->sceneObject());
  EXPECT_EQ(struck->rayHit->damage, 0);
  EXPECT_FALSE(struck->rayHit->force);
  EXPECT_EQ(struck->info->hp, hpBefore);
  EXPECT_LE(struck->rayHit->rayStrenght, flyer->recordedStrenght + 1e-3f) << "at most the full strength";
}

TEST_F(PigeonHitTest, APigeonTumblingOutOfTheLevelGoesBackToItsPoolAndComesOutAsAHeldEgg) {
  AI_Pigeon* p = Spawn({24.5f, 0, 20});
  // The same wait that SetUp gives the placed pigeons to grow in.
  Run(1.2f);
  SceneObject* carried = &food[1]->sceneObject();
  // Carrying is set up by hand in both places it shows: the info's reference and the parent under
  // the hook.
  p->info->grabbedObject = carried;
  carried->transform().SetParent(&p->hook->transform(), false);
  Peck(p, p->transform().Position() + Vector3{-1, 0, 0}, 8, 0, true);
  // No frame has run since Peck, so the letting go happens inside the hit call.
  EXPECT_EQ(carried->transform().Parent(), nullptr) << "a hit pigeon lets go of what it carries";
  ASSERT_TRUE(RunUntil([&] { return !p->sceneObject().ActiveSelf(); }, 10)) << "fell below the death plane";
  // The marker must return with the pigeon, because the pooled copy is used again.
  EXPECT_EQ(p->rootPosition->transform().Parent(), &p->transform()) << "the home marker is back under it";
  bool listedAsOut = false;
  for (const Ref<SceneObject>& r : PigeonPool().activeObjects) listedAsOut |= r.Get() == &p->sceneObject();
  EXPECT_FALSE(listedAsOut) << "given back";

  // The pool hands out its first free copy; switch on again, this one is a held egg.
  p->sceneObject().transform().SetPosition({0, 2, 10});
  p->sceneObject().SetActive(true);
  // Spawn had set Idle and cleared isEgg, so both values here come from the pigeon's own reset.
  EXPECT_EQ(p->state, State::Grabbed);
  EXPECT_TRUE(p->isEgg);
}

TEST_F(PigeonHitTest, APigeonReadyToStandUpThatDropsOffTheLevelIsRemovedAllTheSame) {
  AI_Pigeon* p = placed[5];
  Peck(p, p->transform().Position() + Vector3{0, 0.3f, -1}, 2, 1, true);
  ASSERT_TRUE(RunUntil([&] { return p->isRecovery; }, 10));
  p->transform().SetPosition({0, p->deathPlane - 1, 30});  // off the floor, below the death plane
  // 36 frames are enough because the pigeon is already below the plane; it has no fall to wait
  // for.
  ASSERT_TRUE(RunUntil([&] { return !p->sceneObject().ActiveSelf(); }, 0.5f));
}

TEST_F(PigeonHitTest, AHitLeavesADroppingOnTheGroundBelowAndACrumbWhereItStood) {
  AI_Pigeon* p = placed[4];
  // At 100 both the dropping and the crumb are certain, so chance cannot fail the test.
  p->shitPercent = 100;
  p->crumbPercent = 100;
  // SetUp has checked that the pooler has more than nine items, so 8 and 9 exist.
  ObjectPoolItem& droppings = pooler->poolItems[8];
  ObjectPoolItem& crumbs = pooler->poolItems[9];
  // Kept before the hit, as the tumble carries the pigeon away from where the crumb should lie.
  const Vector3 at = p->transform().Position();
  Peck(p, at + Vector3{0, 0.3f, -1}, 2, 1, true);
  ASSERT_NE(p->shit.Get(), nullptr);
  ASSERT_NE(p->crumb.Get(), nullptr);
  EXPECT_TRUE(p->shit->ActiveSelf());
  EXPECT_NEAR(p->shit->transform().Position().y, 0, 0.05f) << "on the ground";
  EXPECT_GE(p->ranscale, 0.3f);
  EXPECT_LE(p->ranscale, 1.0f);
  // ranscale may shrink to 0.3, but the dropping's height keeps scale 1.
  EXPECT_FLOAT_EQ(p->shit->transform().LocalScale().y, 1);
  EXPECT_TRUE(p->crumb->ActiveSelf());
  EXPECT_LT(Vector3::Distance(p->crumb->transform().Position(), at), 0.2f);
  EXPECT_EQ(droppings.activeObjects.size(), 1u);
  EXPECT_EQ(crumbs.activeObjects.size(), 1u);

  // With no ground within 3 m below, no dropping is placed and the pool keeps its copy.
  AI_Pigeon* high = Spawn({10, 5, 10});
  high->shitPercent = 100;
  high->crumbPercent = -1;
  Peck(high, high->transform().Position() + Vector3{0, 0, -1}, 1, 0, true);
  // Still the one dropping from the first pigeon: this one hangs 5 m up, beyond the 3 m search.
  EXPECT_EQ(droppings.activeObjects.size(), 1u);
  EXPECT_FALSE(high->shit->ActiveSelf());
}

}  // namespace
}  // namespace peck::testing
