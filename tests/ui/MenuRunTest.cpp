// The headless run from build index 0 with a fresh preference file and the bot player at the head: it
// calibrates on the title's bread (three pecks), pecks START, pecks the first level's pad, presses START on
// the level's match screen, plays the match and pecks EXIT back to the level selection. Sent back to the
// title, the second visit skips the calibration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "flow/ForceLoad.h"
#include "flow/LoadingManager.h"
#include "flow/LevelSelectionManager.h"
#include "flow/SaveManager.h"
#include "flow/TitleManager.h"
#include "match/MatchManager.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/BotDriver.h"
#include "platform/devices/Devices.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"
#include "player/PlayerManager.h"
#include "ui/UI_CalibrationBread.h"
#include "ui/UI_TitleStart.h"

namespace peck {
namespace {

constexpr float kDt = 1.0f / 72;

TEST(MenuRunTest, FromTheSplashTheBotCalibratesStartsAndPecksTheFirstPadAndALaterTitleSkipsCalibration) {
  const std::string prefs = ::testing::TempDir() + "menu-run-preferences-" + std::to_string(::getpid());
  std::filesystem::remove(prefs);
  World world;
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  SceneManager::SetDefaultContentFolder(PECK_CONTENT_DIR);
  SceneManager& scenes = world.Service<SceneManager>();
  ASSERT_TRUE(scenes.LoadSceneList(error)) << error;
  world.Service<Preferences>().Open(prefs);
  world.Service<Devices>().UseDriver<BotDriver>(1);
  ForceLoad::BeforeFirstScene();
  ASSERT_TRUE(scenes.LoadScene(0));

  auto runUntil = [&](const std::function<bool()>& done, double limit) {
    for (double t = 0; t < limit && !done(); t += kDt) world.Frame(kDt);
    return done();
  };
  auto revealed = [&](const char* scene) {
    return [&scenes, scene] {
      const LoadingManager* loader = LoadingManager::Instance();
      return scenes.ActiveSceneName() == scene && loader && !loader->loading;
    };
  };

  ASSERT_TRUE(runUntil(revealed("Title"), 10));
  TitleManager* title = TitleManager::Instance();
  ASSERT_NE(title, nullptr);
  SceneObject* breadObject = title->calibrationBread.Get();
  ASSERT_NE(breadObject, nullptr);
  EXPECT_TRUE(breadObject->ActiveSelf()) << "the first visit calibrates";
  UI_CalibrationBread* bread = breadObject->GetComponent<UI_CalibrationBread>();
  ASSERT_NE(bread, nullptr);
  ASSERT_TRUE(runUntil([&] { return bread->freed; }, 20)) << "hp left " << bread->hp;
  EXPECT_EQ(bread->hp, 0) << "three pecks";
  EXPECT_EQ(PlayerManager::Instance()->gameMode, PlayerManager::GameModes::Action);

  ASSERT_TRUE(runUntil(revealed("LevelSelection"), 30)) << "START was pecked";
  ASSERT_TRUE(runUntil(revealed("Level01"), 60)) << "the first pad was pecked";
  EXPECT_TRUE(PlayerManager::Instance()->firstTimeTitle);

  MatchManager* match = MatchManager::Instance();
  ASSERT_NE(match, nullptr);
  ASSERT_TRUE(runUntil([&] { return match->matchRunning; }, 30)) << "START on the match screen ran the count-in";
  // A player knocked down as the clock runs out ends the match when they are up again.
  ASSERT_TRUE(runUntil([&] { return !match->matchRunning && !match->playerDead; }, match->startTime + 15.0))
      << "the match ends";
  // The match's clock ends it at its next tick.
  EXPECT_TRUE(runUntil([&] { return SaveManager::loadInt(match->saveRegister, 0) > 0; }, 2))
      << "the bot's bites were booked and kept";
  const int best = SaveManager::loadInt(match->saveRegister, 0);
  ASSERT_TRUE(runUntil(revealed("LevelSelection"), 30)) << "EXIT after the match";
  LevelSelectionManager* selection = LevelSelectionManager::Instance();
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->levels.at(0).score, best) << "the first pad shows the new best";

  // Back to the title, as the way home from the level selection does.
  LoadingManager::Instance()->LoadNext(GameScenes::Title);
  ASSERT_TRUE(runUntil(revealed("Title"), 10));
  title = TitleManager::Instance();
  EXPECT_FALSE(title->calibrationBread->ActiveSelf()) << "the second visit skips the calibration";
  EXPECT_EQ(PlayerManager::Instance()->gameMode, PlayerManager::GameModes::Action);
  ASSERT_TRUE(runUntil([&] { return world.Find("Menu/Start") && world.Find("Menu/Start")->ActiveInHierarchy(); }, 1))
      << "START shows without the bread";
  std::filesystem::remove(prefs);
}

}  // namespace
}  // namespace peck
