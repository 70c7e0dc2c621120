// Audio sources: how long a sound plays at a pitch, looping, one-shots, pausing, and what the backend hears.
#include <gtest/gtest.h>

#include "support/AssetLoadContext.h"

#include <filesystem>
#include <fstream>

#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioService.h"

namespace peck {
namespace {

// Plays clips in fixed steps of 1/8 s and counts frames until a source stops, which turns pitch,
// looping and pausing into exact numbers. Sources run as components of a World, whose audio
// service passes starts and stops to a backend that counts them. The mixer tests work without a
// source: they read and write exposed parameters directly, then load mixers and clips through the
// shared asset library, which is emptied before and after.
constexpr float kFrame = 0.125f;

struct AudioSourcePlay : ::testing::Test {
  // Members are initialised in this order, and each needs the one before: the object needs a world
  // and the source needs the object.
  World world;
  AudioClip beep{"beep", 1.0f, 440};
  SceneObject* object = SceneObject::Create("emitter");
  AudioSource* source = object->AddComponent<AudioSource>();
  // Frames of 1/8 s until the source stops (at most 100).
  int FramesPlaying() {
    int frames = 0;
    // The limit ends the loop for a source that never stops. The frame in which the source stops
    // is counted too.
    while (source->IsPlaying() && frames < 100) {
      world.Frame(kFrame);
      ++frames;
    }
    return frames;
  }
};

TEST_F(AudioSourcePlay, ASourcePlaysForItsClipLengthOverItsPitchAndStops) {
  struct Case {
    float pitch;
    float groupPitch;  // the mixer's "_masterPitch"
    int frames;
  };
  // Expected frames are 8 / (pitch × group pitch): 2 × 0.5 gives 8 and 0.5 × 1 gives 16. Powers of
  // two keep the steps exact.
  AudioMixer mixer;
  mixer.AddGroup("Master");
  mixer.Expose("_masterPitch", "Master", AudioMixerTarget::Pitch);
  source->outputAudioMixerGroup = mixer.master();
  for (const Case& c : {Case{1, 1, 8}, Case{2, 1, 4}, Case{0.5f, 1, 16}, Case{1, 0.5f, 16}, Case{2, 0.5f, 8}}) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", group pitch " << c.groupPitch);
    // The source was given its group once, above, so it has to pick up each new group pitch from
    // the mixer.
    mixer.SetFloat("_masterPitch", c.groupPitch);
    source->clip = &beep;
    source->pitch = c.pitch;
    source->Play();
    EXPECT_EQ(FramesPlaying(), c.frames);
    EXPECT_EQ(source->time(), 0);
  }
}

// A freeze (time scale 0) does not hold sound: it plays on real time, at the mixer's pitch.
TEST_F(AudioSourcePlay, PlayingFollowsRealTimeThroughAFreeze) {
  source->clip = &beep;
  source->Play();
  Time::SetTimeScale(0);
  EXPECT_EQ(FramesPlaying(), 8);
  // On scaled time a quarter speed would take 32 frames; 8 shows that the scale is ignored.
  Time::SetTimeScale(0.25f);
  source->Play();
  EXPECT_EQ(FramesPlaying(), 8);
  // The scale is set through a static call and not on this world, so it is put back for whatever
  // runs next.
  Time::SetTimeScale(1);
}

TEST_F(AudioSourcePlay, LoopingPausingAndSwappingTheClip) {
  source->clip = &beep;
  source->loop = true;
  source->Play();
  world.RunFor(3.5, 8);
  EXPECT_TRUE(source->IsPlaying());
  // 3.5 s of a 1 s loop is three full rounds and a half, so the position is 0.5.
  EXPECT_FLOAT_EQ(source->time(), 0.5f);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  world.RunFor(1, 8);
  source->UnPause();
  EXPECT_FLOAT_EQ(source->time(), 0.5f);
  AudioClip other("other", 2);
  source->clip = &other;  // changing the clip stops what played
  world.Frame(kFrame);
  EXPECT_FALSE(source->IsPlaying());
  // With looping still on, the count below would run to its limit of 100. Played once, 2 s take 16
  // frames.
  source->loop = false;
  source->Play();
  EXPECT_EQ(FramesPlaying(), 16);
}

TEST_F(AudioSourcePlay, OneShotsPlayOnTopAndStopWithTheSource) {
  AudioClip click("click", 0.25f);
  source->clip = &beep;
  source->Play();
  source->PlayOneShot(&click);
  source->PlayOneShot(&click);
  // The cast is unchecked and relies on this world using the headless backend, whose counters are
  // read below.
  auto& backend = static_cast<HeadlessAudioBackend&>(world.Service<AudioService>().backend());
  world.Frame(kFrame);
  // The beep and two clicks. A click of 0.25 s lasts two frames, so both are gone after the next
  // one.
  EXPECT_EQ(backend.playing, 3);
  EXPECT_EQ(source->clip, &beep);
  world.Frame(kFrame);
  EXPECT_EQ(backend.playing, 1) << "the one-shots ended after their own length";
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(backend.started, 3);
  // One-shots that ran out by themselves count as stopped too, so starts and stops balance.
  EXPECT_EQ(backend.stopped, 3);
}

TEST_F(AudioSourcePlay, PlayOnAwakeAndSwitchingOff) {
  auto* later = SceneObject::Create("music");
  // Switched off while it is set up, so that the clip and loop flag are in place when activation
  // starts the sound.
  later->SetActive(false);
  auto* music = later->AddComponent<AudioSource>();
  music->clip = &beep;
  music->loop = true;
  later->SetActive(true);
  EXPECT_TRUE(music->IsPlaying());
  later->SetActive(false);
  EXPECT_FALSE(music->IsPlaying());
  music->Play();  // a switched-off source does not play
  EXPECT_FALSE(music->IsPlaying());
}

TEST(AudioMixer, KeepsExposedValuesPerWorld) {
  // Declared outside both worlds, so the same mixer is read in each and a value that survived the
  // first would show in the second.
  AudioMixer mixer;
  mixer.AddGroup("Master");
  mixer.AddGroup("Music", "Master");
  mixer.Expose("_musicVolume", "Music", AudioMixerTarget::Volume);
  mixer.Expose("_masterPitch", "Master", AudioMixerTarget::Pitch);
  {
    World world;
    // A start value no parameter has, so the 0 below must come from the call.
    float v = 99;
    ASSERT_TRUE(mixer.GetFloat("_musicVolume", v));
    EXPECT_EQ(v, 0) << "starts at the group's volume";
    EXPECT_TRUE(mixer.SetFloat("_musicVolume", -80));
    ASSERT_TRUE(mixer.GetFloat("_musicVolume", v));
    EXPECT_EQ(v, -80);
    // Decibels to amplitude: 10^(-80/20) = 0.0001.
    EXPECT_NEAR(mixer.Gain(*mixer.FindGroup("Music")), 1e-4f, 1e-9f);
    EXPECT_FALSE(mixer.SetFloat("_musicVolum", 0));
    EXPECT_FALSE(mixer.GetFloat("_nothing", v));
    mixer.SetFloat("_masterPitch", 0.5f);
    EXPECT_FLOAT_EQ(mixer.Pitch(*mixer.FindGroup("Music")), 0.5f) << "a child plays at its parent's pitch";
    // Clearing drops the set value, and the pitch returns to the group's own 1.
    EXPECT_TRUE(mixer.ClearFloat("_masterPitch"));
    EXPECT_FLOAT_EQ(mixer.Pitch(*mixer.FindGroup("Music")), 1);
  }
  World fresh;
  float v = 1;
  mixer.GetFloat("_musicVolume", v);
  EXPECT_EQ(v, 0) << "a new world starts from the defaults";
}

TEST(AudioMixer, MixersAndGroupsFromFiles) {
  World world;
  AssetLibrary::Get().Clear();
  const auto dir = std::filesystem::path(::testing::TempDir());
  const auto good = (dir / "peck_mixer.yaml").string();
  std::ofstream(good) << R"(
AudioMixer:
  main:
    groups: [{name: Master}, {name: Music, parent: Master, volume: -6}, {name: Effects}]
    parameters:
      - {name: _musicVolume, group: Music, drives: volume}
      - {name: _masterPitch, group: Master, drives: pitch}
AudioClip:
  hum: {length: 0.5, tone: 220}
)";
  std::string error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFiles({good}, error)) << error;
  const AudioMixer* mixer = AssetLibrary::Get().Find<AudioMixer>("main");
  ASSERT_NE(mixer, nullptr);
  float v = 0;
  ASSERT_TRUE(mixer->GetFloat("_musicVolume", v));
  EXPECT_EQ(v, -6);
  // The file gives Effects no parent, so it falls under the first group, Master, at index 0.
  EXPECT_EQ(mixer->FindGroup("Effects")->parent, 0);
  const AudioClip* hum = AssetLibrary::Get().Find<AudioClip>("hum");
  ASSERT_NE(hum, nullptr);
  // 0.5 s at 44100 samples per second.
  EXPECT_EQ(hum->Samples().size(), 22050u);
  EXPECT_EQ(hum->Name(), "hum");

  // A source's output group is written "mixer/group".
  test::AssetLoadContext context;
  const AudioMixerGroup* group = nullptr;
  ASSERT_TRUE(FieldCodec<const AudioMixerGroup*>::Load(group, DataNode::Scalar("main/Music"), context));
  EXPECT_EQ(group, mixer->FindGroup("Music"));
  EXPECT_FALSE(FieldCodec<const AudioMixerGroup*>::Load(group, DataNode::Scalar("main/Musik"), context));
  EXPECT_EQ(context.error, "mixer \"main\" has no group \"Musik\"");

  const auto bad = (dir / "peck_mixer_bad.yaml").string();
  std::ofstream(bad) << "AudioMixer:\n  broken:\n    groups: [{name: Master}]\n    parameters: [{name: _p, group: Master, drives: speed}]\n";
  EXPECT_FALSE(AssetLibrary::Get().LoadFiles({bad}, error));
  // The faulty entry stands on the fourth line of the text: mixer type, name, groups, parameters.
  EXPECT_NE(error.find("peck_mixer_bad.yaml:4"), std::string::npos) << error;
  EXPECT_NE(error.find("drives is \"volume\" or \"pitch\""), std::string::npos) << error;
  AssetLibrary::Get().Clear();
}

}  // namespace
}  // namespace peck
