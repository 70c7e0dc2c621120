// Sound sets: choice of own source, clip, volume and pitch; stopping by number and by channel.
#include <gtest/gtest.h>

#include <map>

#include "AudioTestScene.h"

namespace peck::test {
namespace {

/// A sound set whose element 0 plays on `sourceCount` own sources of the owner.
struct OwnSourcesSet {
  // Puts the sources on one owner and lists them in the same order here and in element 0, so an
  // index into sources is also the index in the element. A count of 0 gives an element with no
  // source to play on.
  explicit OwnSourcesSet(AudioTestScene& scene, int sourceCount, bool poly) {
    SceneObject* owner = SceneObject::Create("owner");
    set = owner->AddComponent<SoundManager>();
    AudioElement e;
    e.poly = poly;
    e.clips = {&scene.clip};
    for (int i = 0; i < sourceCount; ++i) {
      sources.push_back(owner->AddComponent<AudioSource>());
      e.sources.push_back(sources.back());
    }
    set->audios.push_back(e);
  }
  // Returns a reference into the set's own list, so a change made through it affects the next
  // Play. Adding elements to the list may invalidate it.
  AudioElement& element() { return set->audios[0]; }
  SoundManager* set = nullptr;
  std::vector<AudioSource*> sources;
};

struct PolyCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* what;
  std::vector<bool> playing;  // which own sources already play
  int chosen;                 // -1: any one, drawn at random
};

class PolySourceChoice : public ::testing::TestWithParam<PolyCase> {};

// With {true, false, true} only source 1 is free and must be taken; with all three free the answer
// is 2, so the last free source wins over the first.
TEST_P(PolySourceChoice, TakesTheLastFreeSourceElseARandomOne) {
  AudioTestScene scene;
  OwnSourcesSet own(scene, static_cast<int>(GetParam().playing.size()), true);
  for (std::size_t i = 0; i < own.sources.size(); ++i) {
    // Each source starts with the other clip, so finding scene.clip on the chosen one proves that
    // Play put it there.
    own.sources[i]->clip = &scene.otherClip;
    if (GetParam().playing[i]) own.sources[i]->Play();
  }
  own.set->Play(0, 0);
  AudioSource* out = own.element().sourceOut.Get();
  ASSERT_NE(out, nullptr);
  if (GetParam().chosen >= 0) {
    EXPECT_EQ(out, own.sources[static_cast<std::size_t>(GetParam().chosen)]);
  }
  EXPECT_EQ(out->clip, &scene.clip);  // restarted with this sound's clip
  EXPECT_TRUE(out->IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PolySourceChoice,
    ::testing::Values(PolyCase{"all_free", {false, false, false}, 2}, PolyCase{"last_plays", {false, true, true}, 0},
                      PolyCase{"middle_free", {true, false, true}, 1}, PolyCase{"all_play", {true, true, true}, -1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SoundManager, PolyWithEverySourceBusyDrawsEachSourceAtRandom) {
  AudioTestScene scene;
  OwnSourcesSet own(scene, 3, true);
  own.element().loop = true;
  std::map<AudioSource*, int> drawn;
  for (int i = 0; i < 300; ++i) {
    // Every source is set playing again before each draw, so none is ever free and Play has to
    // take the random branch all 300 times.
    for (AudioSource* s : own.sources) {
      s->clip = &scene.clip;
      s->loop = true;
      s->Play();
    }
    own.set->Play(0, 0);
    ++drawn[own.element().sourceOut.Get()];
  }
  ASSERT_EQ(drawn.size(), 3u);
  // An even draw gives about 100 each with a standard deviation near 8, so a bound of 60 lies
  // almost five deviations below and rarely fails by chance.
  for (auto& [source, n] : drawn) EXPECT_GT(n, 60) << "a source drawn far less often than a third of the time";
}

TEST(SoundManager, WithoutPolyAlwaysTheFirstSourceRestarted) {
  AudioTestScene scene;
  OwnSourcesSet own(scene, 2, false);
  own.element().loop = true;
  own.set->Play(0, 0);
  EXPECT_EQ(own.element().sourceOut.Get(), own.sources[0]);
  own.set->Play(0, 0);  // the first plays already: cut off and started again
  EXPECT_EQ(own.element().sourceOut.Get(), own.sources[0]);
  EXPECT_TRUE(own.sources[0]->IsPlaying());
  EXPECT_TRUE(own.sources[0]->loop);
  // Source 1 is free the whole time and would be the choice with poly on, so its silence shows
  // that poly decides.
  EXPECT_FALSE(own.sources[1]->IsPlaying());
}

TEST(SoundManager, RandomClipDrawsEveryClipAboutEquallyAndOneClipAlways) {
  AudioTestScene scene;
  OwnSourcesSet own(scene, 1, false);
  AudioElement& e = own.element();
  e.randomizeClip = true;
  // With a single clip in the list, a random draw has only one valid result; the repeats would
  // expose an index that runs past the end.
  for (int i = 0; i < 20; ++i) {
    own.set->Play(0, 0);
    ASSERT_EQ(e.clipOut, &scene.clip);
  }
  e.clips = {&scene.clip, &scene.otherClip};
  int first = 0;
  for (int i = 0; i < 1000; ++i) {
    own.set->Play(0, 0);
    first += e.clipOut == &scene.clip;
  }
  // 1000 even draws give about 500 with a standard deviation near 16, so 420 to 580 allows five
  // deviations on either side.
  EXPECT_GT(first, 420);
  EXPECT_LT(first, 580);
  // Without the random draw the first clip in the list is used.
  e.randomizeClip = false;
  own.set->Play(0, 0);
  EXPECT_EQ(e.clipOut, &scene.clip);
}

TEST(SoundManager, RandomPitchAndVolumeStayWithinTheRangeAroundTheBase) {
  AudioTestScene scene;
  OwnSourcesSet own(scene, 1, false);
  AudioElement& e = own.element();
  e.randomizePitch = true;
  e.pitch = 1.2f;
  // The range is the full width, centred on the base: pitch 1.2 with range 0.4 runs from 1.0 to
  // 1.4, and volume 0.5 with range 0.2 from 0.4 to 0.6. The 1e-6 below allows for float rounding.
  e.pitchRange = 0.4f;
  e.randomizeVolume = true;
  e.volume = 0.5f;
  e.volumeRange = 0.2f;
  // Both start outside the possible range, so the first draw replaces them.
  float lowPitch = 10, highPitch = 0;
  for (int i = 0; i < 500; ++i) {
    own.set->Play(0, 0);
    ASSERT_GE(e.pitchOut, 1.0f - 1e-6f);
    ASSERT_LE(e.pitchOut, 1.4f + 1e-6f);
    ASSERT_GE(e.volumeOut, 0.4f - 1e-6f);
    ASSERT_LE(e.volumeOut, 0.6f + 1e-6f);
    lowPitch = std::min(lowPitch, e.pitchOut);
    highPitch = std::max(highPitch, e.pitchOut);
  }
  // The draws must also come within 0.05 of each end. Staying inside the limits alone would pass
  // even if the pitch never moved from its base.
  EXPECT_LT(lowPitch, 1.05f);
  EXPECT_GT(highPitch, 1.35f);
  // The source has to carry the values of the latest draw, not just the element's record of them.
  EXPECT_FLOAT_EQ(own.sources[0]->pitch, e.pitchOut);
  EXPECT_FLOAT_EQ(own.sources[0]->volume, e.volumeOut);
}

struct ByValueCase {
  float value;
  float expected;  // pitch and volume alike: base 1, range 0.5 over values 0..10
};

class ValueDriven : public ::testing::TestWithParam<ByValueCase> {};

// The value is clamped to 0..10 and mapped onto 0.75..1.25, the base of 1 plus and minus half the
// range. So 7.5 gives 0.75 + 0.75 * 0.5 = 1.125, while -5 and 40 end up at the two limits.
TEST_P(ValueDriven, MapsTheClampedValueOntoTheRangeAndReplacesARandomDraw) {
  AudioTestScene scene;
  OwnSourcesSet own(scene, 1, false);
  AudioElement& e = own.element();
  e.valueMin = 0;
  e.valueMax = 10;
  e.pitchRange = 0.5f;
  e.volumeRange = 0.5f;
  // The random draws are switched on as well, so an exact result shows that the value takes their
  // place.
  e.randomizePitch = true;
  e.randomizeVolume = true;
  e.pitchByValue = true;
  e.volumeByValue = true;
  own.set->Play(0, GetParam().value);
  EXPECT_FLOAT_EQ(e.pitchOut, GetParam().expected);
  EXPECT_FLOAT_EQ(e.volumeOut, GetParam().expected);
  EXPECT_FLOAT_EQ(own.sources[0]->pitch, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ValueDriven,
                         ::testing::Values(ByValueCase{-5, 0.75f}, ByValueCase{0, 0.75f}, ByValueCase{5, 1.0f},
                                           ByValueCase{7.5f, 1.125f}, ByValueCase{10, 1.25f},
                                           ByValueCase{40, 1.25f}));

TEST(SoundManager, AnEmptyValueRangeLogsTheRemapErrorAndKeepsTheBase) {
  AudioTestScene scene;
  OwnSourcesSet own(scene, 1, false);
  AudioElement& e = own.element();
  // valueMin and valueMax are left at their defaults, which form an empty range, so the value 3
  // has no share to map. The pitch then stays at 1.1 despite a range of 1.
  e.pitchByValue = true;
  e.pitch = 1.1f;
  e.pitchRange = 1;
  own.set->Play(0, 3);
  EXPECT_FLOAT_EQ(e.pitchOut, 1.1f);
  EXPECT_TRUE(scene.Logged(LogLevel::Error, "REMAP IS DIVIDING BY 0"));
}

/// A set of pooled sounds on channels {1, 1, 2, 1}; element 3 overrides its channel.
struct ChannelSet {
  // The one element from PooledSet is copied before the list is cleared, then serves as the model
  // for four that differ only in channel. Looping keeps them playing until something stops them.
  explicit ChannelSet(AudioTestScene& scene) {
    set = scene.PooledSet(scene.At({0, 0, 1}));
    AudioElement base = set->audios[0];
    base.loop = true;
    set->audios.clear();
    for (int channel : {1, 1, 2, 1}) {
      base.channel = channel;
      set->audios.push_back(base);
    }
    set->audios[3].overrideChannel = true;
  }
  // An element that has not played has no source, so the pointer is tested first. The answer is
  // about the emitter: if another element has taken it over, its sound counts too.
  bool Playing(int i) const {
    AudioSource* s = set->audios[static_cast<std::size_t>(i)].sourceOut.Get();
    return s && s->IsPlaying();
  }
  SoundManager* set = nullptr;
};

TEST(SoundManager, StopChannelStopsEverySoundOnThatChannelOnly) {
  // Four emitters give each of the three sounds one of its own, so a stopped sound cannot be
  // explained by sharing.
  AudioTestScene scene(4);
  ChannelSet c(scene);
  for (int i = 0; i < 3; ++i) c.set->Play(i, 0);
  c.set->StopChannel(1);
  EXPECT_FALSE(c.Playing(0));
  EXPECT_FALSE(c.Playing(1));
  EXPECT_TRUE(c.Playing(2));
  c.set->Play(0, 0);
  c.set->StopChannel(2);  // a channel no other element shares
  EXPECT_FALSE(c.Playing(2));
  EXPECT_TRUE(c.Playing(0));
}

TEST(SoundManager, OverrideChannelStopsTheChannelBeforePlaying) {
  AudioTestScene scene(4);
  ChannelSet c(scene);
  c.set->Play(0, 0);
  c.set->Play(2, 0);
  scene.world.Frame(AudioTestScene::kDt);
  AudioSource* first = c.set->audios[0].sourceOut.Get();
  c.set->Play(3, 0);
  // Element 0 was stopped, so its emitter is the last free one again and carries element 3 now.
  EXPECT_EQ(c.set->audios[3].sourceOut.Get(), first);
  EXPECT_TRUE(c.Playing(2));
  EXPECT_TRUE(c.Playing(3));
  // Emitters are counted here, not elements, because elements 0 and 3 have used the same one. Two
  // must be playing: the sound on channel 2 and the new one on channel 1.
  int playing = 0;
  for (std::size_t i = 0; i < scene.EmitterCount(); ++i) playing += scene.Emitter(i)->IsPlaying();
  EXPECT_EQ(playing, 2);
}

TEST(SoundManager, StoppingASoundLeavesAnotherSoundOnItsReusedEmitterAlone) {
  // With a single emitter in the pool, b can only play on the one that a used before.
  AudioTestScene scene(1);
  SoundManager* a = scene.PooledSet(scene.At({0, 0, 1}));
  SoundManager* b = scene.PooledSet(scene.At({0, 0, 2}));
  a->Play(0, 0);
  AudioSource* emitter = a->audios[0].sourceOut.Get();
  emitter->Stop();  // a's sound ended; the emitter is free again
  scene.world.Frame(AudioTestScene::kDt);
  b->Play(0, 0);
  ASSERT_EQ(b->audios[0].sourceOut.Get(), emitter);
  // a played on this emitter earlier, but b's sound is on it now, so stopping a must have no
  // effect. b's own Stop then ends it.
  a->Stop(0);
  EXPECT_TRUE(emitter->IsPlaying());
  b->Stop(0);
  EXPECT_FALSE(emitter->IsPlaying());
}

TEST(SoundManager, BadNumbersAndEmptyListsLogAndPlayNothing) {
  AudioTestScene scene;
  // With no sources, the fixed choice of the first one and then the poly choice both have nothing
  // to pick from, and each must leave the sound unplayed.
  OwnSourcesSet own(scene, 0, false);
  own.set->Play(0, 0);  // no own source
  EXPECT_FALSE(own.element().sourceOut);
  own.element().poly = true;
  own.set->Play(0, 0);
  // An empty clip list with the random draw on must yield a null clip, not an index into nothing.
  own.element().clips.clear();
  own.element().randomizeClip = true;
  own.set->Play(0, 0);
  EXPECT_EQ(own.element().clipOut, nullptr);
  // The set holds one sound, so 7 and -1 cover both sides of the valid range; each call has to
  // return without touching an element.
  own.set->Play(7, 0);
  own.set->Stop(-1);
  own.set->StopChannel(7);
  EXPECT_TRUE(scene.Logged(LogLevel::Error, "SOUND: owner has no sound 7 (its set has 1)"));
  EXPECT_TRUE(scene.Logged(LogLevel::Warning, "SOUND: \"\" has no audio source to play on"));
}

TEST(SoundManager, PooledSoundWithoutAPoolerPlaysNothing) {
  AudioTestScene scene;
  SoundManager* set = scene.PooledSet(scene.At({0, 0, 1}));
  // scene.pooler is a plain pointer and must not be used after this. The set was built while the
  // pooler existed, so Play has to notice that it has gone since.
  SceneObject::Destroy(&scene.pooler->sceneObject());
  scene.world.Frame(AudioTestScene::kDt);
  set->Play(0, 0);
  EXPECT_FALSE(set->audios[0].sourceOut);
}

}  // namespace
}  // namespace peck::test
