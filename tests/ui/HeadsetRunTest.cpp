// The headless run from build index 0 with a head trace whose `worn` column takes the headset off for three
// seconds on the title: the view goes dark and opens again when the headset is back on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "flow/ForceLoad.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/assets/Assets.h"
#include "platform/devices/HeadTrace.h"
#include "platform/rendering/Renderer.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"
#include "player/PlayerManager.h"
#include "ui/PlayerUI.h"
#include "ui/UI_PlayerFader.h"

namespace peck {
namespace {

constexpr float kFps = 72;

TEST(HeadsetRunTest, TakingTheHeadsetOffDarkensTheViewUntilItIsWornAgain) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  SceneManager::SetDefaultContentFolder(PECK_CONTENT_DIR);
  SceneManager& scenes = world.Service<SceneManager>();
  ASSERT_TRUE(scenes.LoadSceneList(error)) << error;
  world.Service<Preferences>().Open(::testing::TempDir() + "headset-run-preferences-" + std::to_string(::getpid()));
  ASSERT_TRUE(InstallHeadTrace(world, PECK_TEST_DATA_DIR "/traces/headset-off.csv", 1.0f / kFps, error)) << error;
  ForceLoad::BeforeFirstScene();
  ASSERT_TRUE(scenes.LoadScene(0));

  // Frame by frame: whether the cover is drawn, and what the display last read from the sensor.
  auto runTo = [&](double seconds) {
    while (world.time().unscaledTime < seconds - 1e-6) world.Frame(1.0f / kFps);
  };
  auto cover = [] {
    UI_PlayerFader* fader = UI_PlayerFader::OfPlayer();
    const Renderer* r = fader ? fader->rend.Get() : nullptr;
    return r && r->IsShown();
  };
  runTo(3.9);
  ASSERT_EQ(scenes.ActiveSceneName(), "Title");
  EXPECT_FALSE(cover()) << "the title is revealed";
  PlayerUI* ui = PlayerManager::Instance()->ui.Get();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->playerInside);

  runTo(4.25);  // the first reading after the headset came off
  EXPECT_FALSE(ui->hif);
  EXPECT_FALSE(ui->playerInside);
  EXPECT_TRUE(cover()) << "the view darkens";
  runTo(6.9);
  EXPECT_TRUE(cover()) << "and stays dark while the headset is off";
  const UI_PlayerFader* fader = UI_PlayerFader::OfPlayer();
  EXPECT_FALSE(fader->locked) << "a simple fade, not a tracked one";

  runTo(7.25);
  EXPECT_TRUE(ui->playerInside);
  runTo(8.5);
  EXPECT_FALSE(cover()) << "the view is open again";
  EXPECT_EQ(scenes.ActiveSceneName(), "Title") << "no scene change on the way";
  std::filesystem::remove(::testing::TempDir() + "headset-run-preferences-" + std::to_string(::getpid()));
}

}  // namespace
}  // namespace peck
