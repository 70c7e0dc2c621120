// The title's calibration bread with the player's rig: three pecks free it wherever the head pecks from,
// from the spawn point or with the head already poked into the slice, and the bread floats where it is
// until it is freed while the player stands still.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "flow/TitleManager.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/Devices.h"
#include "platform/devices/ScriptedDriver.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "player/Camera6DOF.h"
#include "player/PlayerManager.h"
#include "player/PlayerMode.h"
#include "ui/UI_CalibrationBread.h"

namespace peck {
namespace {

constexpr float kDt = 1.0f / 72;

struct Stance {
  const char* name;
  float back;  ///< metres the head stands back from the bread's centre, level with the eye
};

class TitleCalibration : public ::testing::TestWithParam<Stance> {};

TEST_P(TitleCalibration, ThreePecksFreeTheFloatingBreadAndThePlayerStaysPut) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  const std::string prefs = ::testing::TempDir() + "title-calibration-preferences-" + std::to_string(::getpid());
  std::filesystem::remove(prefs);
  world.Service<Preferences>().Open(prefs);
  ScriptedDriver* driver = &Devices::Current().UseDriver<ScriptedDriver>();
  driver->next.head.position = {0, 1.6f, 0};
  SceneLoader loader(world, PECK_CONTENT_DIR);
  const SceneLoadResult rig = loader.LoadText(
      "objects:\n  - template: SoundPooler\n  - {name: GenericScripts, components: {GenericScripts: {}}}\n"
      "  - template: PlayerRig\n    id: player\n",
      "rig.yaml");
  ASSERT_TRUE(rig) << rig.error;
  const SceneLoadResult title = loader.LoadFile(PECK_CONTENT_DIR "/scenes/Title.yaml");
  ASSERT_TRUE(title) << title.error;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  };
  frames(1);
  SceneObject* player = world.FindWithTag("player");
  ASSERT_NE(player, nullptr);
  PlayerMode* mode = player->GetComponent<PlayerMode>();
  Camera6DOF* cameraRig = Camera6DOF::Instance();
  ASSERT_TRUE(mode && cameraRig && TitleManager::Instance());
  TitleManager::Instance()->CallLoaded();  // the reveal: the action mode and the bread
  SceneObject* breadObject = TitleManager::Instance()->calibrationBread.Get();
  ASSERT_NE(breadObject, nullptr);
  UI_CalibrationBread* bread = breadObject->GetComponent<UI_CalibrationBread>();
  ASSERT_NE(bread, nullptr);
  frames(30);  // popped in

  // Stand the player so that the head is `back` metres in front of the bread, level with it, looking at it.
  const Vector3 at = breadObject->transform().Position();
  const Vector3 feet = Vector3{at.x, 0.02f, at.z - GetParam().back};
  cameraRig->UnParent();
  player->transform().SetPosition(feet);
  cameraRig->transform().SetPositionAndRotation(feet, Quaternion::Identity());
  driver->next.head.position = {0, at.y - feet.y, 0};
  frames(2);

  for (int peck = 0; peck < 3; ++peck) {
    SCOPED_TRACE(peck);
    mode->CallPeck();
    EXPECT_EQ(Vector3::Distance(breadObject->transform().Position(), at) < 1e-4f || bread->freed, true)
        << "the bread floats where it is";
    frames(20);
    EXPECT_LT(Vector3::Distance(player->transform().Position(), feet), 0.1f) << "a peck at the bread is no step";
  }
  EXPECT_TRUE(bread->freed);
  EXPECT_EQ(PlayerManager::Instance()->gameMode, PlayerManager::GameModes::Action);
  std::filesystem::remove(prefs);
}

INSTANTIATE_TEST_SUITE_P(Stances, TitleCalibration,
                         ::testing::Values(Stance{"ArmsLengthAway", 1.0f}, Stance{"HeadPokedIntoTheSlice", 0.05f}),
                         [](const ::testing::TestParamInfo<Stance>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace peck
