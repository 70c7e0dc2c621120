// The screen fader and the scene loader on a player built in code, over the small test scene list: simple
// and tracked fades, the cover, the fade sounds, the loading bar, a scene that fails to load, the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "common/GenericScripts.h"
#include "flow/BackQuit.h"
#include "flow/DontDestroy.h"
#include "flow/ForceReset.h"
#include "flow/LoadingManager.h"
#include "flow/SceneSetup.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/devices/Devices.h"
#include "platform/devices/ScriptedDriver.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/scene/SceneManager.h"
#include "player/PlayerManager.h"
#include "support/SoundSet.h"
#include "ui/LoadingBar.h"
#include "ui/PlayerUI.h"
#include "ui/UI_PlayerFader.h"

namespace peck {
namespace {

constexpr float kDt = 1.0f / 64;
constexpr int kFadeFrames = 16;  // a 0.25 s clip

// The player's hub with its sound set, its display and the fader's cover below it; the scene manager reads
// content/test's scene list (First, Second, and a Missing scene without a file). Sounds played read back by
// number.
struct FaderRig : ::testing::Test {
  World world;
  AudioClip tick{"tick", 0.05f, 800};
  AnimationClip close{"close", 0.25f};
  AnimationClip open{"open", 0.25f};
  Material coverMaterial;
  PlayerManager* hub = nullptr;
  SoundManager* sound = nullptr;
  UI_PlayerFader* fader = nullptr;
  ClipPlayer* anim = nullptr;
  MeshRenderer* cover = nullptr;
  MeshRenderer* backSign = nullptr;
  ScriptedDriver* driver = nullptr;
  std::vector<std::string> logs;

  void SetUp() override {
    Debug::SetCapture([this](long, LogLevel, std::string_view m) { logs.emplace_back(m); });
    world.Service<SceneManager>().SetContentFolder(PECK_CONTENT_DIR "/test");
    driver = &Devices::Current().UseDriver<ScriptedDriver>();
    world.BeginConstruction();
    SceneObject::Create("Scripts")->AddComponent<GenericScripts>();
    SceneObject* player = SceneObject::Create("Player");
    hub = player->AddComponent<PlayerManager>();
    sound = test::MakeSoundSet(player, 6, &tick);
    hub->sound = sound;
    SceneObject* ui = SceneObject::Create("UI", player);
    PlayerUI* display = ui->AddComponent<PlayerUI>();
    SceneObject* coverObject = SceneObject::Create("Fader", ui);
    anim = coverObject->AddComponent<ClipPlayer>();
    anim->playAutomatically = false;
    cover = coverObject->AddComponent<MeshRenderer>();
    cover->SetEnabled(false);
    fader = coverObject->AddComponent<UI_PlayerFader>();
    fader->anim = anim;
    fader->rend = cover;
    fader->inClip = &close;
    fader->outClip = &open;
    backSign = SceneObject::Create("BackSign", ui)->AddComponent<MeshRenderer>();
    backSign->SetEnabled(false);
    display->fade = fader;
    display->backButton = backSign;
    hub->ui = display;
    world.EndConstruction();
    Frames(1);
    Played();
  }
  void TearDown() override {
    Debug::SetCapture({});
    Time::SetTimeScale(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  std::string Played() {
    std::string played;
    for (std::size_t i = 0; i < sound->audios.size(); ++i) {
      if (sound->audios[i].sourceOut) played += std::to_string(i) + ",";
      sound->audios[i].sourceOut.Reset();
    }
    return played;
  }
  /// The clip playing on the cover ("close", "open" or "-") and whether the cover shows.
  std::string Cover() const {
    const std::string clip = anim->IsPlaying() ? anim->CurrentClip()->Name() : "-";
    return clip + (cover->IsShown() ? " on" : " off");
  }
  /// A scene set-up whose player-in and player-out hooks write into `logs`.
  SceneSetup* WatchedSetup() {
    SceneSetup* setup = SceneObject::Create("Setup")->AddComponent<SceneSetup>();
    setup->playerIn.AddListener([this] { logs.emplace_back("in"); });
    setup->playerOut.AddListener([this] { logs.emplace_back("out"); });
    return setup;
  }
};

// Simple fades only play a clip: opening ends with the cover off, closing leaves it on; no lock, no message.
TEST_F(FaderRig, SimpleFadesPlayTheirClipAndSwitchTheCover) {
  WatchedSetup();
  Frames(1);
  fader->SimpleFade(&open, false);
  EXPECT_EQ(Cover(), "open on");
  EXPECT_EQ(Played(), "4,");
  Frames(kFadeFrames);
  EXPECT_EQ(Cover(), "- off");
  fader->SimpleFade(&close, false);
  EXPECT_EQ(Played(), "5,");
  Frames(kFadeFrames);
  EXPECT_EQ(Cover(), "- on");
  EXPECT_FALSE(fader->locked);
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "in"), 0) << "no message after a simple fade";
}

// A tracked fade locks the player and holds later fades: a tracked one waits its turn, a simple one is
// refused unless forced. Each tracked fade ends in the message step (here: the player-in hook).
TEST_F(FaderRig, TrackedFadesLockWaitForEachOtherAndEndWithTheMessage) {
  WatchedSetup();
  hub->ModeUpdate(PlayerManager::GameModes::Action);
  Frames(1);
  fader->FadeIn();
  fader->FadeOut();  // the same frame: waits
  EXPECT_EQ(hub->gameMode, PlayerManager::GameModes::Locked);
  EXPECT_TRUE(fader->locked);
  EXPECT_EQ(Played(), "4,5,");
  fader->SimpleFade(&open, false);
  EXPECT_EQ(Cover(), "close on") << "refused while a tracked fade plays";
  Frames(kFadeFrames);
  EXPECT_EQ(Cover(), "open on") << "the waiting fade plays next";
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "in"), 1);
  Frames(kFadeFrames);
  EXPECT_EQ(Cover(), "- off");
  EXPECT_FALSE(fader->locked);
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "in"), 2);

  fader->FadeIn();
  fader->SimpleFade(&open, true);
  EXPECT_EQ(Cover(), "open on") << "forced";
}

TEST_F(FaderRig, ResetFrameHoldsTheCoverAtTheClipsFirstFrame) {
  fader->ResetFrame(&close);
  Frames(kFadeFrames * 2);
  EXPECT_TRUE(anim->IsPlaying());
  EXPECT_EQ(anim->CurrentClip(), &close);
  EXPECT_EQ(anim->time(), 0);
  fader->FadeIn();  // a fade plays the clip at speed 1 again
  Frames(kFadeFrames);
  EXPECT_EQ(Cover(), "- on");
}

// The loading bar follows a real load's progress; from 0.9 it blinks and shrinks away once; switched on
// again it may shrink again.
TEST_F(FaderRig, TheLoadingBarFollowsTheProgressThenShrinksAwayAndBlinks) {
  SceneObject* barObject = SceneObject::Create("Bar");
  barObject->AddComponent<DontDestroy>();
  MeshRenderer* barRenderer = barObject->AddComponent<MeshRenderer>();
  barRenderer->SetSharedMaterial(&coverMaterial);
  LoadingBar* bar = barObject->AddComponent<LoadingBar>();
  bar->rend = barRenderer;
  bar->scaleIn = 0.25f;
  LoadingManager* loader = SceneObject::Create("Loader")->AddComponent<LoadingManager>();
  loader->toLoad = LoadingManager::GameScenes::Splash;  // "First" in the test list
  std::vector<float> percents;
  for (int i = 0; i < 8; ++i) {
    Frames(1);
    percents.push_back(barRenderer->material()->GetFloat("_percent"));
  }
  // The bar reads the progress in the per-frame calls, a frame before the loader's routine updates it.
  EXPECT_EQ(percents, (std::vector<float>{0, 0, 1.0f / 3, 2.0f / 3, 1, 1, 1, 1}));
  EXPECT_EQ(barRenderer->material()->GetFloat("_isBlink"), 1);
  EXPECT_TRUE(bar->scaleOut);
  Frames(kFadeFrames + 1);
  EXPECT_FALSE(barObject->ActiveSelf()) << "shrunk away and switched off";
  barObject->transform().SetLocalScale({1, 1, 1});
  barObject->SetActive(true);
  EXPECT_FALSE(bar->scaleOut);
  Frames(1);
  EXPECT_TRUE(bar->scaleOut) << "loaded: shrinks again";
}

// A scene that cannot load leaves the running one; the cover still opens and the player is not left locked
// in the dark.
TEST_F(FaderRig, AFailedLoadKeepsTheSceneAndStillOpensTheCover) {
  LoadingManager* loader = SceneObject::Create("Loader")->AddComponent<LoadingManager>();
  loader->toLoad = LoadingManager::GameScenes::Splash;  // "First"
  Frames(kFadeFrames + 5);
  ASSERT_FALSE(loader->loading);
  ASSERT_EQ(world.Service<SceneManager>().ActiveSceneName(), "First");
  logs.clear();
  loader->LoadNext(LoadingManager::GameScenes::Title);  // "Missing": no file
  Frames(3 * kFadeFrames);
  EXPECT_FALSE(loader->loading);
  EXPECT_EQ(loader->activeScene, LoadingManager::GameScenes::Splash);
  EXPECT_EQ(world.Service<SceneManager>().ActiveSceneName(), "First");
  EXPECT_EQ(Cover(), "- off");
  EXPECT_EQ(hub->gameMode, PlayerManager::GameModes::Selection);
  EXPECT_NE(std::find(logs.begin(), logs.end(), "S C E N E = Missing did not load; the scene stays"), logs.end());
}

// A tracked fade that ends while the scene still loads (here one without a clip, over at once) reveals
// nothing: the loader's own opening fade does, after the load.
TEST_F(FaderRig, AFadeEndingDuringALoadRevealsNothing) {
  LoadingManager* loader = SceneObject::Create("Loader")->AddComponent<LoadingManager>();
  loader->toLoad = LoadingManager::GameScenes::Splash;
  Frames(kFadeFrames + 5);
  ASSERT_FALSE(loader->loading);
  WatchedSetup()->sceneLoaded.AddListener([this] { logs.emplace_back("started"); });
  loader->LoadNext(LoadingManager::GameScenes::Splash);
  for (int i = 0; i < 40 && !loader->loading; ++i) Frames(1);
  ASSERT_TRUE(loader->loading);
  const AnimationClip* clip = fader->outClip;
  fader->outClip = nullptr;
  fader->FadeOut();
  fader->outClip = clip;
  EXPECT_TRUE(loader->loading) << "the load goes on";
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "started"), 0) << "the old scene is not started again";
  Frames(3 * kFadeFrames);
  EXPECT_FALSE(loader->loading);
  EXPECT_EQ(Cover(), "- off");
}

// The back key on real time: the first press shows the sign for `delay` real seconds, also while the game
// is frozen, and a second press within them quits; a release asks for the active scene again.
TEST_F(FaderRig, TheBackKeyShowsItsSignForARealSecondAndItsReleaseReloads) {
  LoadingManager* loader = SceneObject::Create("Loader")->AddComponent<LoadingManager>();
  loader->toLoad = LoadingManager::GameScenes::Splash;
  Frames(kFadeFrames + 5);
  ASSERT_FALSE(loader->loading);
  BackQuit* back = SceneObject::Create("Back")->AddComponent<BackQuit>();
  SceneObject::Create("Reset")->AddComponent<ForceReset>();

  Time::SetTimeScale(0);
  driver->next.back = true;
  Frames(1);
  EXPECT_TRUE(back->press);
  EXPECT_TRUE(backSign->IsShown());
  driver->next.back = false;
  Frames(1);
  EXPECT_TRUE(loader->loadNext) << "the release reloads";
  EXPECT_EQ(loader->toLoad, LoadingManager::GameScenes::Splash);
  Frames(63);
  EXPECT_TRUE(backSign->IsShown());
  Frames(2);
  EXPECT_FALSE(backSign->IsShown()) << "a real second, through the freeze";
  EXPECT_FALSE(back->press);
  EXPECT_FALSE(world.Service<SceneManager>().QuitRequested());

  // Twice within the second, still frozen: quit.
  for (bool held : {true, false, false, false, true}) {
    driver->next.back = held;
    Frames(1);
  }
  EXPECT_TRUE(world.Service<SceneManager>().QuitRequested());
}

// Without a player there is no fader: each fade counts as ended at once, so loads and reloads still run
// through and hand the scene its start.
TEST(LoaderWithoutPlayer, ChangesScenesWithoutAFader) {
  World world;
  world.Service<SceneManager>().SetContentFolder(PECK_CONTENT_DIR "/test");
  LoadingManager* loader = SceneObject::Create("Loader")->AddComponent<LoadingManager>();
  loader->toLoad = LoadingManager::GameScenes::Splash;  // "First"
  for (int i = 0; i < 5; ++i) world.Frame(kDt);
  EXPECT_FALSE(loader->loading);
  EXPECT_EQ(world.Service<SceneManager>().ActiveSceneName(), "First");
  int started = 0;
  SceneSetup* setup = SceneObject::Create("Setup")->AddComponent<SceneSetup>();
  setup->sceneLoaded.AddListener([&] { ++started; });
  loader->Reload();
  EXPECT_TRUE(loader->loading) << "closed at once: the load has started";
  EXPECT_FALSE(loader->loadNext);
  for (int i = 0; i < 5; ++i) world.Frame(kDt);
  EXPECT_FALSE(loader->loading);
  EXPECT_EQ(world.Find("Setup"), nullptr) << "the scene was built anew";
  EXPECT_EQ(started, 0) << "the old scene's set-up went with it";
  EXPECT_NE(world.Find("FirstOnly"), nullptr);
}

}  // namespace
}  // namespace peck
