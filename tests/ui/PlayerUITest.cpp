// The display hub: the count-in that starts a match, hiding the match pieces, and the hammer hint.
#include "ui/PlayerUI.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/PlayerMusic.h"
#include "match/MatchManager.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/audio/AudioMixer.h"
#include "platform/devices/Devices.h"
#include "platform/devices/ScriptedDriver.h"
#include "platform/rendering/LineRenderer.h"
#include "platform/rendering/Material.h"
#include "ui/UI_PlayerFader.h"
#include "ui/HudFixture.h"
#include "ui/UI_FillBar.h"

namespace peck {
namespace {

using namespace peck::testing;

// Builds a display with short, round times, so each wait in the tests can be worked out in frames
// of 0.02 s: signs pop in 0.2 s, the counters in 0.1 s, and the fader's clips run 0.3 s. Tests
// that check the music must step time through the Frames() below, as the base version would miss
// its fades.
class PlayerUITest : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    world.BeginConstruction();
    SceneObject* o = SceneObject::Create("HUD");
    ui = o->AddComponent<PlayerUI>();
    auto piece = [&](const char* name) {
      SceneObject* p = SceneObject::Create(name, o);
      return p;
    };
    ui->inGame = piece("InGame");
    ui->ready = piece("Ready");
    ui->go = piece("Go");
    ui->stop = piece("Stop");
    ui->record = piece("Record");
    ui->level = piece("Level");
    ui->radar = piece("Radar");
    // The timer shows tenths and the points do not, so the same zero reads "00_" on one and "_0_"
    // on the other.
    ui->timer = Counter(3, true);
    ui->points = Counter(3, false);
    SceneObject* barObject = piece("Bar");
    bar = barObject->AddComponent<UI_FillBar>();
    ui->bar = bar;
    ui->counterCurve = ValueCurve::Linear(0, 0, 0.2f, 1);
    ui->interfaceCurve = ValueCurve::Linear(0, 0, 0.1f, 1);
    ui->delayTime = 0.5f;
    ui->readyTime = 1;
    ui->goTime = 0.4f;
    match = SceneObject::Create("Match")->AddComponent<MatchManager>();
    // The music fades out over one second at speed 1.
    mixer.AddGroup("Master");
    mixer.Expose("_musicVolume", "Master", AudioMixerTarget::Volume);
    music = SceneObject::Create("Music")->AddComponent<PlayerMusic>();
    music->mixer = &mixer;
    music->fadeOut = ValueCurve::Linear(0, 1, 1, 0);
    hub->music = music;
    hub->ui = ui;
    // The screen fader: a cover with its closing and opening clips of 0.3 s.
    SceneObject* cover = SceneObject::Create("Fader", o);
    clips = cover->AddComponent<ClipPlayer>();
    clips->playAutomatically = false;
    coverRenderer = cover->AddComponent<MeshRenderer>();
    coverRenderer->SetEnabled(false);
    fader = cover->AddComponent<UI_PlayerFader>();
    fader->anim = clips;
    fader->inClip = &closing;
    fader->outClip = &opening;
    fader->rend = coverRenderer;
    ui->fade = fader;
    world.EndConstruction();
  }
  double Now() const { return Time::TimeSinceStart(); }
  static float Scale(const Ref<SceneObject>& o) { return o->transform().LocalScale().x; }

  PlayerUI* ui = nullptr;
  UI_FillBar* bar = nullptr;
  MatchManager* match = nullptr;
  // Counts the log lines rather than looking at matchRunning, which could not tell one start from
  // two.
  int MatchStarts() const {
    int n = 0;
    for (const std::string& m : logs) n += m == "M A T C H = started";
    return n;
  }
  AudioMixer mixer;
  PlayerMusic* music = nullptr;
  const AnimationClip closing{"close", 0.3f};
  const AnimationClip opening{"open", 0.3f};
  ClipPlayer* clips = nullptr;
  MeshRenderer* coverRenderer = nullptr;
  UI_PlayerFader* fader = nullptr;
  // Fades of the music started so far, and how long the last one ran (seconds), counted frame by frame.
  int musicFades = 0;
  double fadeStarted = -1, fadeLength = -1;
  Routine lastFade;
  // Hides HudFixture::Frames() and steps one frame at a time, so that the fade routine is looked
  // at after each frame and a fade's start and end are known to the frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      HudFixture::Frames(1);
      // lastFade remembers the routine already counted; without it a fade would count again in
      // each frame it runs.
      if (music->fadeRoutine.IsRunning() && music->fadeRoutine != lastFade) {
        ++musicFades;
        lastFade = music->fadeRoutine;
        fadeStarted = Now();
      } else if (!music->fadeRoutine.IsRunning() && fadeStarted >= 0 && fadeLength < 0) {
        // Taken once, as fadeLength is then no longer negative: the first measured length stays
        // when another fade follows.
        fadeLength = Now() - fadeStarted;
      }
    }
  }
};

TEST_F(PlayerUITest, CreationHidesEveryMatchPieceAndZeroesTheCounters) {
  for (const Ref<SceneObject>& p : {ui->inGame, ui->ready, ui->go, ui->stop, ui->record, ui->level}) {
    SCOPED_TRACE(p->Name());
    EXPECT_FALSE(p->ActiveSelf());
    EXPECT_EQ(Scale(p), 0);
  }
  EXPECT_FALSE(ui->timer->sceneObject().ActiveSelf());
  EXPECT_FALSE(ui->points->sceneObject().ActiveSelf());
  EXPECT_FALSE(bar->sceneObject().ActiveSelf());
  EXPECT_EQ(Shown(*ui->timer), "00_");
  EXPECT_EQ(Shown(*ui->points), "_0_");
  EXPECT_TRUE(ui->radar->ActiveSelf()) << "the radar is not a match piece of the reset";
}

// The count-in's steps each wait for the previous pop to end, so the match starts after the delay, two
// sign pops and the ready pause, and the counters come in after two more pops and the go pause.
TEST_F(PlayerUITest, CountInWaitsForEachPopAndPauseBeforeStartingTheMatchAndShowingTheCounters) {
  // Leaves a score and a visible sign behind, so that the checks after StartInGame() prove a reset
  // and not the state from creation.
  ui->points->SetValue(77, true);
  ui->record->SetActive(true);
  Frames(3);
  const double start = Now();
  ui->StartInGame();
  EXPECT_TRUE(ui->inGame->ActiveSelf());
  EXPECT_EQ(Scale(ui->inGame), 1);
  EXPECT_FALSE(ui->record->ActiveSelf()) << "the count-in starts from a reset display";
  EXPECT_EQ(Shown(*ui->points), "_0_");

  // -1 means not seen yet. A step that does not happen keeps it and fails the lower bound in
  // within().
  double readySound = -1, readyFull = -1, musicOut = -1, matchStart = -1, goSound = -1, goFull = -1, countersIn = -1;
  // The steps add up to 0.5 + 0.2 + 1 + 0.2 + 0.2 + 0.4 = 2.5 s, about 125 frames plus a few late
  // ones. The limit of 250 ends the loop when the counters do not come in.
  for (int i = 0; i < 250 && countersIn < 0; ++i) {
    Frames(1);
    // Read once a frame into a variable: the call empties the list, so a second call would find
    // nothing for the other search.
    const std::string played = Played();
    if (played.find("0,") != std::string::npos) readySound = Now() - start;
    if (played.find("1,") != std::string::npos) goSound = Now() - start;
    if (readyFull < 0 && ui->ready->ActiveSelf() && Scale(ui->ready) == 1) readyFull = Now() - start;
    if (goFull < 0 && ui->go->ActiveSelf() && Scale(ui->go) == 1) goFull = Now() - start;
    if (musicOut < 0 && musicFades > 0) musicOut = Now() - start;
    if (matchStart < 0 && match->matchRunning) matchStart = Now() - start;
    if (ui->timer->sceneObject().ActiveSelf()) countersIn = Now() - start;
  }
  // Each step may see the end of the one before a frame late; a pause never ends early.
  const double frame = kHudDt + 1e-4;
  // Bounds a step from both sides: for a 0.2 s pop with two late frames the gap must lie between
  // 0.1999 and 0.2402 s. The 1e-4 absorbs rounding in the times.
  auto within = [&](double from, double to, double length, int lateFrames) {
    EXPECT_GE(to - from, length - 1e-4);
    EXPECT_LE(to - from, length + lateFrames * frame);
  };
  within(0, readySound, ui->delayTime, 1);
  within(readySound, readyFull, 0.2, 2);
  {
    SCOPED_TRACE("ready stays readyTime once full, then the music fades");
    within(readyFull, musicOut, ui->readyTime, 2);
  }
  {
    SCOPED_TRACE("the match starts once ready has shrunk away");
    within(musicOut, matchStart, 0.2, 3);
  }
  EXPECT_NEAR(goSound, matchStart, 1e-6) << "go sounds in the frame the match starts";
  within(goSound, goFull, 0.2, 2);
  within(goFull, countersIn, ui->goTime, 2);
  EXPECT_EQ(musicFades, 1);

  Frames(15);
  EXPECT_FALSE(ui->ready->ActiveSelf());
  EXPECT_FALSE(ui->go->ActiveSelf());
  for (SceneObject* p : {&ui->timer->sceneObject(), &ui->points->sceneObject(), &bar->sceneObject(), ui->radar.Get()}) {
    SCOPED_TRACE(p->Name());
    EXPECT_TRUE(p->ActiveSelf());
    EXPECT_EQ(p->transform().LocalScale().x, 1);
  }
  EXPECT_EQ(MatchStarts(), 1);
  // The fade began before the match and runs alongside the count-in. These 1.2 s are enough for it
  // to end, and its start and end may each be seen a frame off.
  Frames(60);
  EXPECT_NEAR(fadeLength, 1, 2 * kHudDt) << "the fade-out runs at speed 1";
}

TEST_F(PlayerUITest, ARepeatedCountInReplacesTheRunningOneAndStartsTheMatchOnce) {
  ui->StartInGame();
  // At 0.8 s the first count-in is in its ready pause: the delay and the pop end at about 0.7 s,
  // and the music would fade at about 1.7 s. The 200 frames after the second call are 4 s, long
  // enough for both to finish, so a first one left running could show up as a second start or
  // fade.
  Frames(40);
  ui->StartInGame();
  Frames(200);
  EXPECT_EQ(MatchStarts(), 1);
  EXPECT_EQ(musicFades, 1);
}

TEST_F(PlayerUITest, TimeUpAndMatchEndSignsPopAndTheRadarPopsOutToOff) {
  ui->FlashOnly();
  EXPECT_TRUE(ui->inGame->ActiveSelf());
  EXPECT_EQ(Scale(ui->inGame), 1);
  // Creation left the timer off, so it is switched on here to show that the calls below hide it.
  ui->timer->sceneObject().SetActive(true);
  ui->StopInGame(true);
  ui->Record();
  ui->LevelUnlocked();
  ui->ScaleRadar(false);
  Frames(15);
  EXPECT_FALSE(ui->timer->sceneObject().ActiveSelf());
  EXPECT_FALSE(ui->radar->ActiveSelf());
  for (const Ref<SceneObject>& p : {ui->stop, ui->record, ui->level}) {
    SCOPED_TRACE(p->Name());
    EXPECT_TRUE(p->ActiveSelf());
    EXPECT_EQ(Scale(p), 1);
  }
}

// The headset's worn sensor is read every 0.2 s: taking it off closes the cover, putting it on opens it; a
// change seen while a fade plays waits for the fade to end.
TEST_F(PlayerUITest, TakingTheHeadsetOffDarkensTheViewAndPuttingItOnOpensIt) {
  ScriptedDriver& driver = Devices::Current().UseDriver<ScriptedDriver>();
  Frames(2);
  EXPECT_TRUE(ui->playerInside);
  driver.next.worn = false;
  Frames(11);  // 0.22 s: one reading
  EXPECT_FALSE(ui->hif);
  EXPECT_FALSE(ui->playerInside);
  EXPECT_TRUE(coverRenderer->Enabled());
  EXPECT_EQ(clips->CurrentClip(), &closing);
  EXPECT_TRUE(clips->IsPlaying());
  // 0.4 s outlasts the 0.3 s clip, so the checks see the state a finished fade leaves: the cover
  // on after closing and, further down, off after opening.
  Frames(20);
  EXPECT_FALSE(clips->IsPlaying());
  EXPECT_TRUE(coverRenderer->Enabled()) << "a closing fade leaves the cover on";

  driver.next.worn = true;
  Frames(11);
  EXPECT_TRUE(ui->playerInside);
  EXPECT_EQ(clips->CurrentClip(), &opening);
  Frames(20);
  EXPECT_FALSE(coverRenderer->Enabled()) << "the view is open again";

  // Off while a tracked fade plays: the cover closes only after that fade.
  fader->FadeIn();
  // This frame and the eleven below make 0.24 s, inside the 0.3 s fade yet long enough for a
  // sensor reading. The 15 after them bring it to 0.54 s, time for the fade to end and the closing
  // one to begin.
  Frames(1);
  driver.next.worn = false;
  Frames(11);
  EXPECT_TRUE(ui->playerInside) << "the reading met a playing fade";
  Frames(15);
  EXPECT_FALSE(ui->playerInside);
  EXPECT_EQ(clips->CurrentClip(), &closing);
}

TEST_F(PlayerUITest, TheHammerHintShowsTheKickAndShakesOnlyWhileReady) {
  const Mesh kick, arrow;
  SceneObject* hint = SceneObject::Create("Hint");
  MeshFilter* holder = hint->AddComponent<MeshFilter>();
  MeshRenderer* rend = hint->AddComponent<MeshRenderer>();
  Material library("peck/hint");
  rend->SetSharedMaterial(&library);
  ui->kickMesh = holder;
  ui->kickRenderer = rend;
  ui->kick = &kick;
  ui->kickArrow = &arrow;
  ui->SetKickShake(true);
  EXPECT_EQ(holder->mesh, &kick);
  // material() gives the renderer's own copy of the library material, so the flag set on it does
  // not reach other users of that material.
  EXPECT_EQ(rend->material()->GetInt("_shake"), 1);
  ui->SetKickShake(false);
  EXPECT_EQ(holder->mesh, &arrow);
  EXPECT_EQ(rend->material()->GetInt("_shake"), 0);
  EXPECT_FALSE(library.HasProperty("_shake")) << "the hint's own material copy shakes, not the library's";
}

}  // namespace
}  // namespace peck
