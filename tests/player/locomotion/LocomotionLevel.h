#pragma once
// The locomotion test level with the player's rig, driven by a scripted headset: the fixture loads it,
// runs its first frame (the hub locks the player, the camera rig becomes a root) and puts the player in
// the action mode. The rig's screen fader closes and opens its cover as the player asks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/Devices.h"
#include "platform/devices/ScriptedDriver.h"
#include "platform/physics/CharacterController.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "player/Camera6DOF.h"
#include "player/PlayerManager.h"
#include "player/PlayerMode.h"
#include "player/PlayerMovement.h"

namespace peck::testing {

inline constexpr float kDt = 1.0f / 72;
inline constexpr float kHeadHeight = 1.6f;
inline constexpr int kLandingSound = 9;

class LocomotionLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
    ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
    driver = &Devices::Current().UseDriver<ScriptedDriver>();
    driver->next.head.position = {0, kHeadHeight, 0};
    Debug::SetCapture([this](long, LogLevel, std::string_view m) { logs.emplace_back(m); });

    SceneLoader loader(world, PECK_CONTENT_DIR);
    const SceneLoadResult level = loader.LoadFile(PECK_CONTENT_DIR "/test/locomotion-level.yaml");
    ASSERT_TRUE(level) << level.error;
    player = world.FindWithTag("player");
    ASSERT_NE(player, nullptr);
    hub = player->GetComponent<PlayerManager>();
    mode = player->GetComponent<PlayerMode>();
    move = player->GetComponent<PlayerMovement>();
    controller = player->GetComponent<CharacterController>();
    sound = player->transform().Find("Sounds")->sceneObject().GetComponent<SoundManager>();
    ASSERT_TRUE(hub && mode && move && controller && sound);

    Frames(1);
    rig = Camera6DOF::Instance();
    ASSERT_NE(rig, nullptr);
    ASSERT_EQ(rig->transform().Parent(), nullptr) << "the rig is a root of its own after its first frame";
    hub->ModeUpdate(PlayerManager::GameModes::Action);
    Frames(10);  // settle on the ground
  }
  void TearDown() override { Debug::SetCapture({}); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  /// Puts the feet and the rig's origin at `feet`; the head looks along `yaw` (degrees about up).
  void Place(Vector3 feet, float yaw = 0) {
    rig->UnParent();
    player->transform().SetPosition(feet);
    rig->transform().SetPositionAndRotation(feet, Quaternion::Identity());
    driver->next.head.rotation = Quaternion::Euler(0, yaw, 0);
  }
  Vector3 Feet() const { return player->transform().Position(); }
  Transform& Head() const { return *rig->transform().Find("Head"); }

  World world;
  ScriptedDriver* driver = nullptr;
  SceneObject* player = nullptr;
  PlayerManager* hub = nullptr;
  PlayerMode* mode = nullptr;
  PlayerMovement* move = nullptr;
  CharacterController* controller = nullptr;
  SoundManager* sound = nullptr;
  Camera6DOF* rig = nullptr;
  std::vector<std::string> logs;
};

}  // namespace peck::testing
