// Pooled sounds: culling by distance from the player, choice of emitter, the busy guard, growth, following
// and silencing on a scene change.
#include <gtest/gtest.h>

#include <algorithm>

#include "AudioTestScene.h"

namespace peck::test {
namespace {

// The plays flag drives three checks at once: a source is handed back, the too-far warning stays
// out of the log, and one emitter sounds.
struct CullCase {
  const char* what;
  float distance;
  bool plays;
};

class SoundPoolerCull : public ::testing::TestWithParam<CullCase> {};

// The play goes through a sound set rather than straight to the pooler, so the outcome shows in
// the element's sourceOut as well as in the log. The limit is inclusive: distance 10 still plays,
// 10.01 is culled.
TEST_P(SoundPoolerCull, PlaysUpToTheCutOffDistanceAndCullsBeyond) {
  AudioTestScene scene;  // cut-off: 2 x size 5 = 10 from the player at the origin
  SoundManager* set = scene.PooledSet(scene.At({0, 0, GetParam().distance}));
  set->Play(0, 0);
  AudioElement& e = set->audios[0];
  EXPECT_EQ(e.sourceOut.Get() != nullptr, GetParam().plays);
  EXPECT_EQ(scene.Logged(LogLevel::Warning, "SOUND TOO FAR"), !GetParam().plays);
  // Emitters are counted instead of checking a particular one, since which emitter is chosen does
  // not matter here. A culled play must leave the count at 0, not merely return nothing.
  int playing = 0;
  for (std::size_t i = 0; i < scene.EmitterCount(); ++i) playing += scene.Emitter(i)->IsPlaying();
  EXPECT_EQ(playing, GetParam().plays ? 1 : 0);
}

// The lambda turns the case's text into the test name, so each text has to be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Distances, SoundPoolerCull,
                         ::testing::Values(CullCase{"near", 3, true}, CullCase{"exactly_at_cut_off", 10, true},
                                           CullCase{"just_beyond", 10.01f, false}, CullCase{"far", 50, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// The first play, at distance 1, leaves a source in sourceOut. The second is at 30, past the limit
// of 10, and must empty it again; a leftover reference would let a caller adjust or stop an
// emitter that no longer belongs to this sound.
TEST(SoundPooler, CulledPlayClearsTheLastSource) {
  AudioTestScene scene;
  SceneObject* spot = scene.At({0, 0, 1});
  SoundManager* set = scene.PooledSet(spot);
  set->Play(0, 0);
  ASSERT_TRUE(set->audios[0].sourceOut);
  spot->transform().SetPosition({0, 0, 30});
  set->Play(0, 0);
  EXPECT_FALSE(set->audios[0].sourceOut);
}

// The scene's argument is the number of emitters the type starts with. The copies must not inherit
// the template mark, and they are persistent so that they outlive the scene they were made in.
TEST(SoundPooler, MakesEmittersFromTheTemplateWithTheTypesGroupAndPriority) {
  AudioTestScene scene(3);
  ASSERT_EQ(scene.EmitterCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    AudioSource* s = scene.Emitter(i);
    EXPECT_EQ(s->outputAudioMixerGroup, &scene.group);
    EXPECT_EQ(s->priority, 64);
    EXPECT_FALSE(s->sceneObject().IsTemplate());
    EXPECT_TRUE(s->sceneObject().IsPersistent());
    // The pool entry holds both the audio source and its SoundPoolElement. The element's own link
    // has to lead back to the same source, or a follow would act on another emitter than the one
    // playing.
    EXPECT_EQ(scene.pooler->emitters[0].sources[i].spe->thisSource.Get(), s);
  }
}

// With three free emitters the search settles on index 2, the last. The spot is about 3.74 from
// the player and size 4 gives a limit of 8, so the play is not culled. The size also becomes the
// source's minDistance, and the final false means no follow.
TEST(SoundPooler, TakesTheLastFreeEmitterAndSetsItUp) {
  AudioTestScene scene(3);
  SceneObject* spot = scene.At({1, 2, 3});
  AudioSource* played = scene.pooler->PlaySound(0, spot, &scene.clip, true, 0.5f, 1.5f, 4, false);
  ASSERT_EQ(played, scene.Emitter(2));
  EXPECT_TRUE(played->IsPlaying());
  EXPECT_EQ(played->clip, &scene.clip);
  EXPECT_TRUE(played->loop);
  EXPECT_FLOAT_EQ(played->volume, 0.5f);
  EXPECT_FLOAT_EQ(played->pitch, 1.5f);
  EXPECT_FLOAT_EQ(played->minDistance, 4);
  EXPECT_EQ(played->transform().Position(), (Vector3{1, 2, 3}));
  EXPECT_TRUE(scene.pooler->success);

  // Next frame the third still plays, so the second is the last free one.
  scene.world.Frame(AudioTestScene::kDt);
  EXPECT_EQ(scene.pooler->PlaySound(0, spot, &scene.clip, false, 1, 1, 4, false), scene.Emitter(1));
}

TEST(SoundPooler, TwoPlaysInOneFrameUseTwoEmittersAndTheBusyFlagClearsAFrameLater) {
  AudioTestScene scene(3);
  SceneObject* spot = scene.At({0, 0, 1});
  // A clip of no length ends at once, so only the busy flag keeps the second play off the first emitter.
  AudioClip blip{"blip", 0.0f};
  AudioSource* first = scene.pooler->PlaySound(0, spot, &blip, false, 1, 1, 5, false);
  AudioSource* second = scene.pooler->PlaySound(0, spot, &blip, false, 1, 1, 5, false);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  // No frame has passed since the first play, so its flag is still set; one frame is enough to
  // clear it. The count staying at 3 shows that the second play found a free emitter and did not
  // grow the type.
  auto* firstElement = first->sceneObject().GetComponent<SoundPoolElement>();
  EXPECT_TRUE(firstElement->busy);
  scene.world.Frame(AudioTestScene::kDt);
  EXPECT_FALSE(firstElement->busy);
  EXPECT_EQ(scene.EmitterCount(), 3u);
}

// The first play takes the single emitter without any growth line in the log. The second, in the
// same frame, finds none free and appends one, so the first keeps index 0 and the new one gets
// index 1. The type's count field has to rise together with the list.
TEST(SoundPooler, GrowsATypeByOneWhenEveryEmitterIsTakenAndLogsTheGroup) {
  AudioTestScene scene(1);
  SceneObject* spot = scene.At({0, 0, 1});
  AudioSource* first = scene.pooler->PlaySound(0, spot, &scene.clip, false, 1, 1, 5, false);
  EXPECT_FALSE(scene.Logged(LogLevel::Log, "SOUND: Added emitter Sfx"));
  AudioSource* second = scene.pooler->PlaySound(0, spot, &scene.clip, false, 1, 1, 5, false);
  EXPECT_TRUE(scene.Logged(LogLevel::Log, "SOUND: Added emitter Sfx"));
  ASSERT_EQ(scene.EmitterCount(), 2u);
  EXPECT_EQ(scene.pooler->emitters[0].count, 2);
  EXPECT_EQ(first, scene.Emitter(0));
  EXPECT_EQ(second, scene.Emitter(1));
  EXPECT_TRUE(first->IsPlaying() && second->IsPlaying());
  EXPECT_EQ(second->outputAudioMixerGroup, &scene.group);
}

TEST(SoundPooler, WithoutATemplateNothingCanGrowAndThePlayFails) {
  AudioTestScene scene(1);
  SceneObject* spot = scene.At({0, 0, 1});
  scene.pooler->PlaySound(0, spot, &scene.clip, false, 1, 1, 5, false);
  // The template is removed after the first play has taken the single emitter. The next play then
  // has neither a free emitter nor anything to copy, and must return null without raising count.
  scene.pooler->sourcePrefab.Reset();
  EXPECT_EQ(scene.pooler->PlaySound(0, spot, &scene.clip, false, 1, 1, 5, false), nullptr);
  EXPECT_TRUE(scene.Logged(LogLevel::Warning, "SOUND failed to play"));
  // This flag tells the outcome of the latest play: the successful first play does not leave it
  // true.
  EXPECT_FALSE(scene.pooler->success);
  EXPECT_EQ(scene.pooler->emitters[0].count, 1);
}

TEST(SoundPooler, BadTypeOrMissingPositionLogsAndPlaysNothing) {
  AudioTestScene scene(1);
  // A default position is the player's own place, so the distance check passes and the type check
  // is reached. The call after it has a valid type but no position, which must be reported instead
  // of being measured.
  EXPECT_EQ(scene.pooler->PlaySound(3, scene.At({}), &scene.clip, false, 1, 1, 5, false), nullptr);
  EXPECT_EQ(scene.pooler->PlaySound(0, nullptr, &scene.clip, false, 1, 1, 5, false), nullptr);
  EXPECT_FALSE(scene.Emitter(0)->IsPlaying());
  EXPECT_TRUE(scene.Logged(LogLevel::Error, "SOUND: no emitter type 3"));
  EXPECT_TRUE(scene.Logged(LogLevel::Error, "SOUND: pooled sound has no position"));
  EXPECT_FALSE(scene.Logged(LogLevel::Warning, "SOUND TOO FAR"));

  // A far sound is culled before its type is looked at.
  EXPECT_EQ(scene.pooler->PlaySound(3, scene.At({0, 0, 40}), &scene.clip, false, 1, 1, 5, false), nullptr);
  EXPECT_TRUE(scene.Logged(LogLevel::Warning, "SOUND TOO FAR"));
  // The count is still 1 from the first call: the far play, though it also names type 3, added no
  // second type error.
  EXPECT_EQ(std::count(scene.logged.begin(), scene.logged.end(), LoggedLine{LogLevel::Error, "SOUND: no emitter type 3"}),
            1);
}

// The sound loops, so the end of the clip cannot be what ends the follow. One emitter keeps the
// source the same throughout.
TEST(SoundPooler, FollowsItsTargetUntilTheTargetIsSwitchedOffThenPlaysOnWhereItStands) {
  AudioTestScene scene(1);
  SceneObject* bird = scene.At({0, 0, 1});
  AudioSource* s = scene.pooler->PlaySound(0, bird, &scene.clip, true, 1, 1, 5, true);
  ASSERT_TRUE(s);
  auto* spe = s->sceneObject().GetComponent<SoundPoolElement>();
  EXPECT_TRUE(spe->running);
  EXPECT_EQ(spe->target.Get(), bird);

  bird->transform().SetPosition({2, 0, 1});
  scene.world.Frame(AudioTestScene::kDt);
  EXPECT_EQ(s->transform().Position(), (Vector3{2, 0, 1}));

  // The bird is switched off before it moves, so the next frame already sees an inactive target
  // and must not copy the new place. A further frame proves the emitter stays at x = 2 and does
  // not jump to 4 later.
  bird->SetActive(false);
  bird->transform().SetPosition({4, 0, 1});
  scene.world.Frame(AudioTestScene::kDt);
  EXPECT_FALSE(spe->running);
  EXPECT_TRUE(s->IsPlaying());
  scene.world.Frame(AudioTestScene::kDt);
  EXPECT_EQ(s->transform().Position(), (Vector3{2, 0, 1}));
}

// The two follows have different reasons to end. The first sound loops, so just the loss of its
// target can end its follow, and it must keep playing. The second keeps its target, but its clip
// of 0.5 s runs out within the one second simulated.
TEST(SoundPooler, FollowEndsWhenTheTargetIsDestroyedOrTheSoundEnds) {
  AudioTestScene scene(2);
  SceneObject* bird = scene.At({0, 0, 1});
  AudioSource* a = scene.pooler->PlaySound(0, bird, &scene.clip, true, 1, 1, 5, true);
  AudioClip blip{"blip", 0.5f};
  AudioSource* b = scene.pooler->PlaySound(0, scene.At({0, 0, 2}), &blip, false, 1, 1, 5, true);
  ASSERT_TRUE(a && b && a != b);
  SceneObject::Destroy(bird);
  scene.world.RunFor(1.0, 72);
  EXPECT_FALSE(a->sceneObject().GetComponent<SoundPoolElement>()->running);
  EXPECT_FALSE(b->sceneObject().GetComponent<SoundPoolElement>()->running);
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_FALSE(b->IsPlaying());
}

TEST(SoundPooler, APlayWithoutFollowEndsTheEmittersEarlierFollow) {
  AudioTestScene scene(1);
  SceneObject* bird = scene.At({0, 0, 1});
  AudioSource* s = scene.pooler->PlaySound(0, bird, &scene.clip, true, 1, 1, 5, true);
  auto* spe = s->sceneObject().GetComponent<SoundPoolElement>();
  // This frame clears the busy flag set by the play. Together with the Stop below it makes the
  // single emitter free, so the next play reuses it instead of growing the type.
  scene.world.Frame(AudioTestScene::kDt);
  ASSERT_TRUE(spe->running);
  s->Stop();  // frees the emitter while its follow still waits for the next frame
  EXPECT_EQ(scene.pooler->PlaySound(0, scene.At({0, 0, 3}), &scene.clip, true, 1, 1, 5, false), s);
  EXPECT_FALSE(spe->running);
  EXPECT_FALSE(spe->target);
  // The old target moves after the new play. If the earlier follow were still pending, the frame
  // would drag the emitter to x = 5 instead of leaving it at z = 3.
  bird->transform().SetPosition({5, 0, 0});
  scene.world.Frame(AudioTestScene::kDt);
  EXPECT_EQ(s->transform().Position(), (Vector3{0, 0, 3}));
}

// Both sounds loop and would go on without StopAll; one follows and one does not, so both kinds
// are covered. Besides stopping, the emitters lose their clip, loop flag and volume, which the
// next play sets again.
TEST(SoundPooler, StopAllSilencesEveryEmitterAndEndsFollows) {
  AudioTestScene scene(2);
  SceneObject* bird = scene.At({0, 0, 1});
  scene.pooler->PlaySound(0, bird, &scene.clip, true, 1, 1, 5, true);
  scene.pooler->PlaySound(0, bird, &scene.clip, true, 1, 1, 5, false);
  scene.pooler->StopAll();
  for (std::size_t i = 0; i < 2; ++i) {
    AudioSource* s = scene.Emitter(i);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FALSE(s->loop);
    EXPECT_EQ(s->clip, nullptr);
    EXPECT_FLOAT_EQ(s->volume, 0);
    EXPECT_FALSE(s->sceneObject().GetComponent<SoundPoolElement>()->running);
  }
}

TEST(SoundPooler, ASecondPoolerRemovesItselfAndTheFirstStaysLive) {
  AudioTestScene scene(1);
  SceneObject* later = SceneObject::Create("SoundPooler2");
  auto* second = later->AddComponent<SoundPooler>();
  second->sourcePrefab = scene.emitterTemplate;
  second->emitters = {AudioEmitter{"x", &scene.group, 4}};
  // A Ref becomes empty when its object is destroyed, while the raw pointer would dangle after the
  // frame.
  Ref<SoundPooler> secondRef = second;
  scene.world.Frame(AudioTestScene::kDt);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(SoundPooler::Instance(), scene.pooler);
  // The second pooler asks for 4 emitters. One copy in the world means it made none before it
  // went; the template itself is left out of the count.
  int emitters = 0;
  for (SceneObject* root : scene.world.Roots()) emitters += root->Name() == "Emitter" && !root->IsTemplate();
  EXPECT_EQ(emitters, 1);
}

TEST(SoundPooler, WithoutAPlayerNothingIsCulled) {
  AudioTestScene scene(1);
  SceneObject::Destroy(scene.player);
  // Destruction takes effect in the frame, so the player is really gone before the play. With
  // nobody to measure from, even 500 passes where size 5 would otherwise allow 10.
  scene.world.Frame(AudioTestScene::kDt);
  EXPECT_NE(scene.pooler->PlaySound(0, scene.At({0, 0, 500}), &scene.clip, false, 1, 1, 5, false), nullptr);
}

// A set filled in before it first runs, as scene data makes it: its creation asks for one spare emitter
// per pooled sound beyond what the type has, and the type grows into those spares.
TEST(SoundPooler, GrowsIntoSparesMadeForTheLiveSetsPooledSounds) {
  AudioTestScene scene(1);
  // The owner is off while the set is filled, so the set first runs with its sounds already in
  // place. Filling an active one would let it ask for spares with an empty list.
  auto makeSet = [&](int pooled) {
    SceneObject* owner = SceneObject::Create("owner");
    owner->SetActive(false);
    auto* set = owner->AddComponent<SoundManager>();
    AudioElement sound;
    sound.usePooler = true;
    sound.poolerId = 0;
    set->audios.assign(static_cast<std::size_t>(pooled), sound);
    set->audios.push_back(AudioElement{});  // plays on its own sources: no emitter
    AudioElement noType = sound;
    noType.poolerId = 4;  // no such type: not counted
    set->audios.push_back(noType);
    owner->SetActive(true);
    return set;
  };
  // Three pooled sounds less the one emitter the type has leaves two spares; the two extra
  // elements add nothing.
  SoundManager* set = makeSet(3);
  EXPECT_EQ(scene.pooler->SpareCount(), 2u);
  scene.pooler->PrepareFor(*set);  // counted once
  EXPECT_EQ(scene.pooler->SpareCount(), 2u);

  SceneObject* spot = scene.At({0, 0, 1});
  // The plays share a frame, so none can reuse an emitter. The first takes the existing one and
  // the other two use up the spares.
  for (int i = 0; i < 3; ++i) ASSERT_NE(scene.pooler->PlaySound(0, spot, &scene.clip, false, 1, 1, 5, false), nullptr);
  EXPECT_EQ(scene.pooler->SpareCount(), 0u);
  ASSERT_EQ(scene.EmitterCount(), 3u);
  EXPECT_EQ(scene.pooler->emitters[0].count, 3);
  EXPECT_TRUE(scene.Logged(LogLevel::Log, "SOUND: Added emitter Sfx"));
  // A spare that joins the type must be active and carry the same group and priority as an emitter
  // made at the start.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(scene.Emitter(i)->sceneObject().ActiveInHierarchy());
    EXPECT_TRUE(scene.Emitter(i)->IsPlaying());
    EXPECT_EQ(scene.Emitter(i)->outputAudioMixerGroup, &scene.group);
    EXPECT_EQ(scene.Emitter(i)->priority, 64);
  }
  // Beyond the spares the type still grows, by a new copy.
  ASSERT_NE(scene.pooler->PlaySound(0, spot, &scene.clip, false, 1, 1, 5, false), nullptr);
  EXPECT_EQ(scene.EmitterCount(), 4u);

  // A set that is gone no longer counts: a new one asks only for what the four emitters do not cover.
  SceneObject::Destroy(&set->sceneObject());
  scene.world.Frame(AudioTestScene::kDt);
  // Five sounds less four emitters is one. If the destroyed set still counted, the result would be
  // 8 - 4 = 4.
  makeSet(5);
  EXPECT_EQ(scene.pooler->SpareCount(), 1u);
}

}  // namespace
}  // namespace peck::test
