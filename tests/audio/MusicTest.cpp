// The player's music and the blast's pitch bend: track switches and fade levels in dB on "_musicVolume",
// and the pitch curve on "_masterPitch", both on real time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/PitchBend.h"
#include "audio/PlayerMusic.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"

namespace peck {
namespace {

constexpr float kDt = 1.0f / 64;

// Music through the "Music" group of a mixer of its own: two long tracks, a one-second fade-in and a
// half-second fade-out.
struct MusicTest : ::testing::Test {
  World world;
  AudioMixer mixer;
  AudioClip title{"title", 30, 220};
  AudioClip match{"match", 30, 330};
  AudioSource* source = nullptr;
  PlayerMusic* music = nullptr;
  std::vector<std::string> warnings;

  void SetUp() override {
    mixer.AddGroup("Master");
    mixer.AddGroup("Music", "Master");
    mixer.Expose("_musicVolume", "Music", AudioMixerTarget::Volume);
    mixer.Expose("_masterPitch", "Master", AudioMixerTarget::Pitch);
    SceneObject* o = SceneObject::Create("Music");
    source = o->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->loop = true;
    source->outputAudioMixerGroup = mixer.FindGroup("Music");
    music = o->AddComponent<PlayerMusic>();
    music->source = source;
    music->clips = {{&title, 0.8f}, {&match, 0.5f}};
    music->fadeIn = ValueCurve::Linear(0, 0, 1, 1);
    music->fadeOut = ValueCurve::Linear(0, 1, 0.5f, 0);
    music->mixer = &mixer;
    Debug::SetCapture([this](long, LogLevel level, std::string_view m) {
      if (level == LogLevel::Warning) warnings.emplace_back(m);
    });
    Frames(1);
  }
  void TearDown() override {
    Debug::SetCapture({});
    Time::SetTimeScale(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  float Level() const {
    float db = 0;
    EXPECT_TRUE(mixer.GetFloat("_musicVolume", db));
    return db;
  }
  float Pitch() const {
    float rate = 0;
    EXPECT_TRUE(mixer.GetFloat("_masterPitch", rate));
    return rate;
  }
};

// Nothing playing: the track starts at once and fades in over the fade-in's second, -80 dB to 0 dB, on
// real time, so a freeze does not hold it.
TEST_F(MusicTest, AFirstTrackStartsAtOnceAndFadesInOverTheCurveInRealTime) {
  Time::SetTimeScale(0);
  music->PlayNext(0, 1);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->clip, &title);
  EXPECT_EQ(source->volume, 0.8f);
  EXPECT_EQ(music->currentClip, 0);
  struct Step {
    int frames;  // frames since the call, in total
    float db;
  } steps[] = {{16, -60}, {32, -40}, {48, -20}, {64, 0}};
  int done = 0;
  for (const Step& s : steps) {
    Frames(s.frames - done);
    done = s.frames;
    EXPECT_FLOAT_EQ(Level(), s.db) << s.frames << " frames";
  }
  Frames(1);
  EXPECT_FALSE(music->fadeRoutine.IsRunning());
  EXPECT_FLOAT_EQ(source->time(), 65 * kDt) << "the source itself plays on real time too";
}

// Another track playing: a fade-out at the given speed, a pause of 1/speed scaled seconds, then the new
// track from its start with a fade-in at that speed.
TEST_F(MusicTest, ASwitchFadesTheTrackOutPausesAndStartsTheNextOne) {
  music->PlayNext(0, 1);
  Frames(70);
  ASSERT_FLOAT_EQ(Level(), 0);

  music->PlayNext(1, 100);
  EXPECT_EQ(source->clip, &title) << "the old track plays through its fade-out";
  Frames(1);
  EXPECT_EQ(music->currentClip, 1) << "0.01 scaled seconds later the next track starts";
  EXPECT_EQ(source->clip, &match);
  EXPECT_EQ(source->volume, 0.5f);
  EXPECT_FLOAT_EQ(source->time(), 0);
  Frames(2);
  EXPECT_FLOAT_EQ(Level(), 0);

  // At speed 1 the pause is a whole scaled second, whatever the fade-out's length, and waits out a freeze.
  music->PlayNext(0, 1);
  Frames(40);
  EXPECT_FLOAT_EQ(Level(), -80);
  EXPECT_EQ(music->currentClip, 1);
  Time::SetTimeScale(0);
  Frames(100);
  EXPECT_EQ(music->currentClip, 1) << "the pause is in scaled seconds";
  Time::SetTimeScale(1);
  Frames(22);
  EXPECT_EQ(music->currentClip, 1);
  Frames(2);
  EXPECT_EQ(music->currentClip, 0);
}

// The playing track asked for again: at full level nothing happens; during a fade-out the level jumps to
// full and the fade-out, still running, lowers it again on the next frame.
TEST_F(MusicTest, AskingForThePlayingTrackJumpsToFullLevelWithoutStoppingAFade) {
  music->PlayNext(0, 1);
  Frames(70);
  music->PlayNext(0, 1);
  EXPECT_FALSE(music->fadeRoutine.IsRunning()) << "already full: nothing to do";
  EXPECT_FLOAT_EQ(source->time(), 70 * kDt) << "not restarted";

  music->StopMusic(1);
  Frames(8);
  EXPECT_FLOAT_EQ(Level(), -20);
  music->PlayNext(0, 1);
  EXPECT_FLOAT_EQ(Level(), 0);
  EXPECT_TRUE(music->fadeRoutine.IsRunning());
  Frames(1);
  EXPECT_FLOAT_EQ(Level(), -22.5f);
  Frames(30);
  EXPECT_FLOAT_EQ(Level(), -80);
  EXPECT_TRUE(source->IsPlaying()) << "a fade-out lowers the level; the source plays on";
}

TEST_F(MusicTest, ATrackNumberOutsideTheListIsRefusedWithAWarning) {
  for (int index : {-1, 2}) {
    music->PlayNext(index, 1);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(music->currentClip, -1);
  }
  EXPECT_EQ(warnings, (std::vector<std::string>{"MUSIC: no track -1 (2 tracks)", "MUSIC: no track 2 (2 tracks)"}));
}

// The blast's bend: the curve's value on "_masterPitch" frame by frame in real seconds, through the freeze
// that starts with it; a new bend starts over; the curve's last value stays.
TEST_F(MusicTest, ThePitchBendFollowsItsCurveOnRealTimeAndKeepsItsLastValue) {
  PitchBend* bend = SceneObject::Create("Pitch")->AddComponent<PitchBend>();
  bend->mixer = &mixer;
  bend->blastPitch = ValueCurve::Linear(0, 0.25f, 0.5f, 0.75f);  // ends away from the normal pitch
  Frames(1);
  music->PlayNext(0, 1);
  Time::SetTimeScale(0);
  bend->DoRepitch();
  EXPECT_FLOAT_EQ(Pitch(), 1) << "written from the next frame on";
  Frames(8);
  EXPECT_FLOAT_EQ(Pitch(), 0.375f);
  EXPECT_FLOAT_EQ(source->EffectivePitch(), 0.375f) << "the whole mix slows down";
  bend->DoRepitch();
  Frames(1);
  EXPECT_FLOAT_EQ(Pitch(), 0.265625f) << "a new bend starts over";
  Frames(40);
  EXPECT_FALSE(bend->pitchRoutine.IsRunning());
  EXPECT_FLOAT_EQ(Pitch(), 0.75f);
}

}  // namespace
}  // namespace peck
