// The game's flow through its own scenes: from build index 0 to the title, scene changes behind the fader
// with the loader's hand-shake, requests that meet a running change, reloads, deaths and the title's
// calibration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "flow/FlowFixture.h"
#include "flow/LevelSelectionManager.h"
#include "flow/TitleManager.h"
#include "platform/assets/Mesh.h"
#include "platform/audio/AudioSource.h"
#include "platform/devices/Headset.h"
#include "platform/rendering/MeshFilter.h"
#include "player/RayHit.h"

namespace peck {
namespace {

using namespace peck::testing;
using Scenes = LoadingManager::GameScenes;
using Events = std::vector<std::string>;

TEST_F(FlowFixture, FromSceneZeroTheTitleComesAfterTheSplashAndTheSetUp) {
  ASSERT_TRUE(scenes->LoadScene(0));
  long setupFrame = -1;
  ASSERT_TRUE(RunUntil([&] {
    if (setupFrame < 0 && scenes->ActiveSceneName() == "Setup") setupFrame = Time::FrameCount();
    return Revealed("Title");
  }, 400));
  // The splash waits 0.1 s, preloads, waits 0.25 s (frame 26 at 72 Hz) and loads the set-up in three steps.
  EXPECT_GE(setupFrame, 28);
  EXPECT_LE(setupFrame, 29);
  // The set-up's loader loads the title on its first frame without closing the cover, and opens it when
  // the title is there; the title, revealed, gives the player the action mode.
  EXPECT_EQ(Take(), (Events{"scene Splash", "scene Setup", "loader idle", "mode Selection", "loader loading",
                            "mode Locked", "scene Title", "S C E N E = player Moved  (0.00, 0.00, 0.00)",
                            "fade open", "S C E N E = ready SceneSetup", "loader idle", "fade none",
                            "mode Action"}));
  EXPECT_EQ(LoadingManager::Instance()->activeScene, Scenes::Title);
  // The run-long objects survived both loads: one of each.
  for (const char* name : {"Player", "LoadingManager", "SaveManager", "SoundPooler", "GenericScripts", "BackKey"})
    EXPECT_NE(world.Find(name), nullptr) << name;
  EXPECT_EQ(world.Find("LoadingBar"), nullptr) << "the loading bar goes with the set-up scene";
  EXPECT_EQ(world.Find("SplashSign"), nullptr);
}

// A change from a revealed scene: sounds stop and the cover closes; closed, the load starts; loaded, the
// display is reset and the cover opens; open, the player gets the selection mode and the scene its start.
TEST_F(FlowFixture, ASceneChangeClosesLoadsOpensAndHandsOver) {
  StartToTitle();
  Take();
  LoadingManager* loader = LoadingManager::Instance();
  loader->LoadNext(Scenes::LevelSelection);
  EXPECT_TRUE(loader->loadNext);
  EXPECT_EQ(loader->toLoad, Scenes::LevelSelection);
  ASSERT_TRUE(RunUntil([&] { return Revealed("LevelSelection"); }, 200));
  EXPECT_EQ(Take(), (Events{"loader closing", "fade close", "cover on", "mode Locked", "loader loading",
                            "fade none", "scene LevelSelection", "S C E N E = player Moved  (0.00, 0.00, 0.00)",
                            "fade open", "S C E N E = ready SceneSetup", "loader idle", "fade none", "cover off",
                            "mode Selection"}));
  EXPECT_EQ(loader->activeScene, Scenes::LevelSelection);
  EXPECT_NE(LevelSelectionManager::Instance(), nullptr);
  EXPECT_EQ(scenes->CollectionCount(), 2) << "a memory collection per load: title and level selection";
}

// Requests that meet a change already under way: while the cover closes the newest request picks the
// scene (one closing fade); while loading or revealing a request changes nothing; a second load at once is
// refused with the error and the running one goes on.
TEST_F(FlowFixture, RequestsDuringAChangeNeitherStackFadesNorInterrupt) {
  StartToTitle();
  Take();
  LoadingManager* loader = LoadingManager::Instance();
  loader->LoadNext(Scenes::LevelSelection);
  Frames(5);
  loader->LoadNext(Scenes::Level02);
  ASSERT_TRUE(RunUntil([&] { return loader->loading; }, 100));
  loader->LoadNext(Scenes::Title);  // loading: ignored
  loader->Load(Scenes::Level04);    // a second load: refused
  ASSERT_TRUE(RunUntil([&] { return UI_PlayerFader::OfPlayer()->anim->IsPlaying(); }, 20));
  loader->LoadNext(Scenes::Title);  // revealing: ignored
  ASSERT_TRUE(RunUntil([&] { return !loader->loading; }, 100));
  Frames(40);
  EXPECT_EQ(scenes->ActiveSceneName(), "Level02");
  EXPECT_EQ(loader->activeScene, Scenes::Level02);
  const Events events = Take();
  auto count = [&](const std::string& e) { return std::count(events.begin(), events.end(), e); };
  EXPECT_EQ(count("fade close"), 1);
  EXPECT_EQ(count("fade open"), 1);
  EXPECT_EQ(count("S C E N E = ALREADY LOADING!"), 1);
  EXPECT_EQ(count("S C E N E = ready SceneSetup"), 1);
  EXPECT_EQ(count("scene Level02"), 1);
  EXPECT_EQ(count("scene Title"), 0);
}

// A death while the cover closes for a scene change: its fade plays after the closing one, the level loads
// meanwhile, and the level gets its start once, after it is there; the cover ends open, the player in the
// selection mode.
TEST_F(FlowFixture, ADeathDuringASceneChangeStartsTheNewSceneOnce) {
  StartToTitle();
  Take();
  LoadingManager::Instance()->LoadNext(Scenes::Level01);
  Frames(3);
  PlayerManager::Instance()->CallDeath();
  ASSERT_TRUE(RunUntil([&] { return Revealed("Level01"); }, 300));
  Frames(80);
  const Events events = Take();
  const auto scene = std::find(events.begin(), events.end(), "scene Level01");
  const auto ready = std::find(events.begin(), events.end(), "S C E N E = ready SceneSetup");
  ASSERT_NE(scene, events.end());
  EXPECT_LT(scene, ready) << "ready only once the level is there";
  EXPECT_EQ(std::count(events.begin(), events.end(), "S C E N E = ready SceneSetup"), 1);
  EXPECT_EQ(PlayerManager::Instance()->gameMode, PlayerManager::GameModes::Selection);
  EXPECT_FALSE(UI_PlayerFader::OfPlayer()->rend->IsShown()) << "the cover ends open";
}

// A reload brings the active scene back, freshly built, with the player at its spawn point.
TEST_F(FlowFixture, AReloadRebuildsTheActiveSceneAndPlacesThePlayer) {
  StartToTitle();
  LoadingManager* loader = LoadingManager::Instance();
  loader->LoadNext(Scenes::Level01);
  ASSERT_TRUE(RunUntil([&] { return Revealed("Level01"); }, 200));
  SceneObject* player = world.FindWithTag("player");
  const Vector3 spawn = SceneSetup::Instance()->playerSpawn->transform().Position();
  EXPECT_EQ(player->transform().Position(), spawn);
  const SceneSetup* before = SceneSetup::Instance();
  player->transform().SetPosition(spawn + Vector3(3, 0, 3));
  Take();
  loader->Reload();
  ASSERT_TRUE(RunUntil([&] { return Revealed("Level01") && SceneSetup::Instance() != before; }, 200));
  EXPECT_EQ(player->transform().Position(), spawn);
  const Events events = Take();
  EXPECT_NE(std::find(events.begin(), events.end(), "fade close"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "S C E N E = ready SceneSetup"), events.end());
}

// A death: the cover closes; closed, the scene's player-out hook runs and the cover opens again; open, the
// player-in hook runs. A closing fade for a scene change still loads, whatever the death flag says.
TEST_F(FlowFixture, ADeathRunsPlayerOutBehindTheCoverAndPlayerInAfterIt) {
  StartToTitle();
  LoadingManager* loader = LoadingManager::Instance();
  loader->LoadNext(Scenes::Level01);
  ASSERT_TRUE(RunUntil([&] { return Revealed("Level01"); }, 200));
  SceneSetup* setup = SceneSetup::Instance();
  UI_PlayerFader* fader = UI_PlayerFader::OfPlayer();
  setup->playerOut.AddListener([&] { events.push_back(std::string("out, cover ") + (fader->rend->IsShown() ? "on" : "off")); });
  setup->playerIn.AddListener([&] { events.push_back(std::string("in, cover ") + (fader->rend->IsShown() ? "on" : "off")); });
  PlayerManager::Instance()->ModeUpdate(PlayerManager::GameModes::Action);
  Frames(2);
  Take();
  PlayerManager::Instance()->CallDeath();
  EXPECT_TRUE(setup->set);
  Frames(100);
  // The level's own player-out reaction (its match) moves the player to the spawn point; that move's
  // message is the level's, not the hand-shake's.
  Events seen = Take();
  std::erase_if(seen, [](const std::string& e) { return e.rfind("S C E N E = player Moved", 0) == 0; });
  EXPECT_EQ(seen, (Events{"fade close", "cover on", "mode Locked", "out, cover on", "fade open", "in, cover off",
                            "fade none", "cover off"}));
  EXPECT_FALSE(setup->set);

  setup->set = true;  // a death flag left up does not stop a scene change
  loader->LoadNext(Scenes::Level02);
  ASSERT_TRUE(RunUntil([&] { return Revealed("Level02"); }, 200));
}

// The title's stereo/mono button, pecked through its hit hook: the headset switches and the store keeps it.
TEST_F(FlowFixture, TheTitlesStereoMonoButtonSwitchesTheHeadsetAndKeepsTheChoice) {
  StartToTitle();
  EXPECT_FALSE(Headset::Monoscopic()) << "a fresh store: stereo";
  SceneObject* button = world.Find("Menu/StereoMono/Button");
  ASSERT_NE(button, nullptr);
  button->GetComponent<RayHit>()->Hit.Invoke();
  EXPECT_TRUE(Headset::Monoscopic());
  EXPECT_EQ(Preferences::Store().GetInt("mono", -1), 1);
  EXPECT_EQ(button->transform().Find("Label")->sceneObject().GetComponent<MeshFilter>()->mesh,
            AssetLibrary::Get().FindRaw("Mesh", "LabelMono"));
}

// A scene change silences every pooled sound as it begins.
TEST_F(FlowFixture, ASceneChangeStopsThePooledSounds) {
  StartToTitle();
  SoundManager* sound = PlayerManager::Instance()->sound.Get();
  sound->Play(6, 0);  // the knock-away bump, on a pooled emitter at the player
  AudioSource* emitter = sound->audios[6].sourceOut.Get();
  ASSERT_NE(emitter, nullptr);
  ASSERT_TRUE(emitter->IsPlaying());
  LoadingManager::Instance()->LoadNext(Scenes::LevelSelection);
  EXPECT_FALSE(emitter->IsPlaying());
}

// The first visit of the title in a run shows the calibration bread; a later visit skips it.
TEST_F(FlowFixture, ReturningToTheTitleSkipsTheCalibration) {
  StartToTitle();
  PlayerManager* hub = PlayerManager::Instance();
  EXPECT_TRUE(hub->firstTimeTitle);
  EXPECT_TRUE(TitleManager::Instance()->calibrationBread->ActiveSelf());
  TitleManager::Instance()->CallNextScene();
  ASSERT_TRUE(RunUntil([&] { return Revealed("LevelSelection"); }, 200));
  EXPECT_EQ(hub->gameMode, PlayerManager::GameModes::Selection);
  LoadingManager::Instance()->LoadNext(Scenes::Title);
  ASSERT_TRUE(RunUntil([&] { return Revealed("Title"); }, 200));
  EXPECT_FALSE(TitleManager::Instance()->calibrationBread->ActiveSelf());
  EXPECT_EQ(hub->gameMode, PlayerManager::GameModes::Action);
}

}  // namespace
}  // namespace peck
