#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/HeadTrace.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "player/GyroData.h"
#include "player/PlayerManager.h"
#include "player/PlayerMode.h"
#include "player/RayHit.h"

namespace peck {
namespace {

// The rig template and the test scene as files, driven by the recorded forward thrusts: the detector
// alone decides the pecks, and the first one reaches the target through the hooks the files wire.
TEST(PeckSceneTest, TraceThrustsPeckTheTargetThroughSceneData) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;  // the rig's clips
  ASSERT_TRUE(InstallHeadTrace(world, PECK_TEST_DATA_DIR "/traces/peck-forward.csv", 1.0f / 72, error)) << error;
  std::vector<std::pair<long, std::string>> logs;
  Debug::SetCapture([&](long frame, LogLevel, std::string_view m) { logs.emplace_back(frame, m); });

  SceneLoader loader(world, PECK_CONTENT_DIR);
  const SceneLoadResult scene = loader.LoadFile(PECK_CONTENT_DIR "/test/peck-target.yaml");
  ASSERT_TRUE(scene) << scene.error;
  SceneObject* player = world.FindWithTag("player");
  ASSERT_NE(player, nullptr);
  SceneObject* target = world.Find("Target");
  ASSERT_NE(target, nullptr);
  ASSERT_NE(GyroData::Instance(), nullptr);

  world.RunFor(1.5, 72);
  Debug::SetCapture({});

  const std::vector<std::pair<long, std::string>> pecks = {{37, "CALL PECK!!!"}, {73, "CALL HARD!!!"}};
  EXPECT_EQ(logs, pecks);
  EXPECT_FALSE(target->ActiveSelf());  // its Hit hook switched it off
  const RayHit* record = target->GetComponent<RayHit>();
  EXPECT_EQ(record->caller.Get(), player);
  EXPECT_EQ(record->damage, 1);
  EXPECT_TRUE(record->isPick && record->isAttack && record->force);
  EXPECT_EQ(player->GetComponent<PlayerMode>()->state, PlayerMode::PlayerState::Walk);
}

// The peck detector sits before the head in the rig file, yet a peck acts on the aim sweep of its own
// frame: a target that comes into reach in the very frame of the peck is hit by it.
TEST(PeckSceneTest, APeckActsOnTheAimSweepOfItsOwnFrame) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  ASSERT_TRUE(InstallHeadTrace(world, PECK_TEST_DATA_DIR "/traces/peck-forward.csv", 1.0f / 72, error)) << error;
  SceneLoader loader(world, PECK_CONTENT_DIR);
  const SceneLoadResult scene = loader.LoadFile(PECK_CONTENT_DIR "/test/peck-target.yaml");
  ASSERT_TRUE(scene) << scene.error;
  SceneObject* target = world.Find("Target");
  ASSERT_NE(target, nullptr);
  target->SetActive(false);
  long pecked = 0;
  Debug::SetCapture([&](long frame, LogLevel, std::string_view m) {
    if (m == "CALL PECK!!!") pecked = frame;
  });
  for (int i = 0; i < 36; ++i) world.Frame(1.0f / 72);
  ASSERT_EQ(pecked, 0);
  target->SetActive(true);
  world.Frame(1.0f / 72);
  Debug::SetCapture({});
  ASSERT_EQ(pecked, 37) << "the trace's first peck";
  EXPECT_FALSE(target->ActiveSelf()) << "hit by the peck of the frame it came into reach";
}

}  // namespace
}  // namespace peck
