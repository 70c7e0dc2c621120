// The match screen's buttons: start, exit, replay and the final exit. Each acts on its first peck only; the
// leaving ones wait until they have shrunk away, then destroy the screen and ask the scene loader for the
// next scene (observed as the loader's request while the fader closes the view).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "flow/LoadingManager.h"
#include "match/MatchManager.h"
#include "match/MatchUI.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Preferences.h"
#include "ui/HudFixture.h"
#include "ui/PlayerUI.h"
#include "ui/UI_ExitMatch.h"
#include "ui/UI_PlayerFader.h"
#include "ui/UI_Replay.h"
#include "ui/UI_StartMatch.h"
#include "ui/UI_SuperExitMatch.h"

namespace peck {
namespace {

using namespace peck::testing;

// Builds a display, a scene loader, a match and its screen in code, then pecks the buttons by
// calling CallHit directly. A leaving peck starts a shrink over several frames; after it the
// screen is destroyed and the loader's `loadNext` and `toLoad` hold the request. The tests step
// frames between these stages to check their order, and no scene is really loaded.
class MatchButtons : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    // The process id in the name keeps test processes running side by side from sharing a
    // preferences file. TearDown builds the same name to delete it.
    world.Service<Preferences>().Open(::testing::TempDir() + "match-buttons-preferences-" + std::to_string(::getpid()));
    world.BeginConstruction();
    SceneObject* hud = SceneObject::Create("HUD");
    ui = hud->AddComponent<PlayerUI>();
    ui->inGame = SceneObject::Create("InGame", hud);
    ui->uiRotator = SceneObject::Create("Rotator");
    // The active scene is what a replay must ask for, so the replay case expects Level02.
    AddLoader(*ui)->activeScene = GameScenes::Level02;

    SceneObject* level = SceneObject::Create("Match");
    match = level->AddComponent<MatchManager>();
    SceneObject* screenObject = SceneObject::Create("MatchScreen");
    screenObject->SetActive(false);
    screen = screenObject->AddComponent<MatchUI>();
    // At 1/50 s a frame, 0.2 s is 10 frames, so the 15-frame waits in this file outlast a pop in
    // or out.
    screen->fade = ValueCurve::Linear(0, 0, 0.2f, 1);  // 10 frames
    // Button parents the new object to `screen` and fills the collider field passed by reference,
    // so `screen` must be set first.
    start = Button<UI_StartMatch>("Start", screen->startCollider);
    exit = Button<UI_ExitMatch>("Exit", screen->exitCollider);
    screen->start = &start->sceneObject();
    screen->exit = &exit->sceneObject();
    match->matchUi = screen;
    // The tests destroy the screen, after which the raw `screen` pointer must not be used.
    // ScreenGone asks this Ref instead, which then reads as null.
    screenRef = screenObject;
    world.EndConstruction();
    // Must follow EndConstruction. It also clears the loader's `loading` flag before a button can
    // ask for a scene.
    RunLoaderFirstFrame();
    match->CallLoaded();      // shows the screen: start and exit pop in
    Frames(15);
  }
  void TearDown() override {
    HudFixture::TearDown();
    std::filesystem::remove(::testing::TempDir() + "match-buttons-preferences-" + std::to_string(::getpid()));
  }
  template <class B>
  B* Button(const char* name, Ref<BoxCollider>& collider, SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent ? parent : &screen->sceneObject());
    collider = o->AddComponent<BoxCollider>();
    return o->AddComponent<B>();
  }
  bool ScreenGone() const { return screenRef.Get() == nullptr; }

  PlayerUI* ui = nullptr;
  MatchManager* match = nullptr;
  MatchUI* screen = nullptr;
  Ref<SceneObject> screenRef;
  UI_StartMatch* start = nullptr;
  UI_ExitMatch* exit = nullptr;
};

TEST_F(MatchButtons, StartRunsTheCountInAndClosesTheScreenOnTheFirstPeckOnly) {
  ASSERT_EQ(start->transform().LocalScale().x, 1);
  start->CallHit();
  EXPECT_TRUE(start->isHit);
  EXPECT_TRUE(ui->inGame->ActiveSelf()) << "the count-in shows the in-match display";
  EXPECT_FALSE(screen->startCollider->Enabled());
  Frames(15);
  EXPECT_FALSE(start->sceneObject().ActiveSelf());
  EXPECT_FALSE(exit->sceneObject().ActiveSelf());

  // Hides the in-match display again so that a repeated count-in would show. CallHit does not go
  // through the disabled collider, so the button itself has to ignore the second peck.
  ui->ResetInGame();
  start->CallHit();
  EXPECT_FALSE(ui->inGame->ActiveSelf()) << "a second peck does nothing";
}

enum class Leaving { Exit, Replay, SuperExitLastLevel, SuperExit, StandaloneExit };

// `name` becomes part of the generated test's name, so it may hold only letters and digits.
// `expected` is compared with the loader's `toLoad`.
struct LeavingCase {
  const char* name;
  Leaving button;
  GameScenes expected;
};

class LeavingButtons : public MatchButtons, public ::testing::WithParamInterface<LeavingCase> {};

// Each leaving button: the screen's exit state shrinks it (or it shrinks itself); only once it is at scale 0
// is the screen destroyed and the next scene asked for.
TEST_P(LeavingButtons, WaitUntilTheButtonHasShrunkThenAskForItsScene) {
  const LeavingCase& c = GetParam();
  // `button` is the one whose scale is watched and `hit` is the peck. Replay and super exit are
  // added to the exit button's own object, so watching `exit` still follows the right transform.
  Component* button = exit;
  std::function<void()> hit = [this] { exit->CallHit(); };
  switch (c.button) {
    case Leaving::Exit:
      break;
    case Leaving::Replay: {
      UI_Replay* replay = screen->exit->AddComponent<UI_Replay>();
      hit = [replay] { replay->CallHit(); };
      break;
    }
    case Leaving::SuperExitLastLevel:
    case Leaving::SuperExit: {
      UI_SuperExitMatch* superExit = screen->exit->AddComponent<UI_SuperExitMatch>();
      // The match manager's choice after the last level's won match.
      if (c.button == Leaving::SuperExitLastLevel) superExit->scene = GameScenes::Level05;
      hit = [superExit] { superExit->CallHit(); };
      break;
    }
    case Leaving::StandaloneExit: {
      // The collider goes into a local, so the screen has no reference to this button and its exit
      // state cannot shrink it through one. It is still a child of the screen and is destroyed
      // with it.
      Ref<BoxCollider> own;
      UI_ExitMatch* standalone = Button<UI_ExitMatch>("Standalone", own);
      standalone->isStandalone = true;
      button = standalone;
      hit = [standalone] { standalone->CallHit(); };
      break;
    }
  }
  hit();
  int frames = 0;
  // The scale is read after each frame, so the button must outlive the frame in which it reaches
  // 0; the screen goes in the extra frame after the loop. The limit of 60 makes a button that
  // never shrinks fail instead of hanging the test.
  while (button->transform().LocalScale().x > 0 && frames < 60) {
    ASSERT_FALSE(ScreenGone());
    ASSERT_FALSE(loader->loadNext) << "no scene asked for while the button is visible";
    Frames(1);
    ++frames;
  }
  // The pop curve spans 10 frames, and 9 leaves one frame of slack.
  EXPECT_GE(frames, 9) << "the shrink takes the pop curve's length";
  EXPECT_LT(frames, 60);
  Frames(1);
  EXPECT_TRUE(ScreenGone());
  EXPECT_TRUE(loader->loadNext);
  EXPECT_EQ(loader->toLoad, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, LeavingButtons,
    ::testing::Values(LeavingCase{"Exit", Leaving::Exit, GameScenes::LevelSelection},
                      LeavingCase{"ReplayReloadsTheLevel", Leaving::Replay, GameScenes::Level02},
                      LeavingCase{"SuperExitAfterTheLastLevel", Leaving::SuperExitLastLevel, GameScenes::Level05},
                      LeavingCase{"SuperExitElsewhere", Leaving::SuperExit, GameScenes::LevelSelection},
                      LeavingCase{"StandaloneExitShrinksItself", Leaving::StandaloneExit, GameScenes::LevelSelection}),
    [](const ::testing::TestParamInfo<LeavingCase>& info) { return std::string(info.param.name); });

TEST_F(MatchButtons, ASecondPeckOnALeavingButtonAsksForNothing) {
  const Ref<Component> button = exit;
  exit->CallHit();
  // Two of the shrink's 10 frames, so the second peck lands while the button still exists, which
  // the Ref confirms.
  Frames(2);
  ASSERT_TRUE(button) << "still shrinking away";
  exit->CallHit();  // pecked again while it leaves
  // The request is out by now but still pending: the closing fade lasts 1 s, or 50 frames, and
  // this test runs only 42 in all.
  Frames(20);
  ASSERT_TRUE(loader->loadNext);
  loader->loadNext = false;
  // Setup is a marker that no button here asks for. With the flag cleared too, a late second
  // request would show in either field.
  loader->toLoad = GameScenes::Setup;
  Frames(20);
  EXPECT_FALSE(loader->loadNext) << "the second peck asked for nothing";
  EXPECT_EQ(loader->toLoad, GameScenes::Setup);
}

}  // namespace
}  // namespace peck
