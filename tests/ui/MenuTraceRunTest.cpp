// The menus and a match from build index 0, driven by a head-motion trace through the runner: the bot's
// head motion is recorded once into a trace file, then `peck --head-trace` plays it with a fresh preference
// file. The game's own peck detector turns the recorded thrusts into the same pecks: calibration, START,
// the first pad, the match screen's START, the match, and EXIT back to the level selection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/PeckProcess.h"
#include "flow/ForceLoad.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/BotDriver.h"
#include "platform/devices/Devices.h"
#include "platform/devices/HeadTrace.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"

namespace peck {
namespace {

constexpr float kFps = 72;
constexpr double kSeconds = 70;

// Plays the bot and writes down every frame it reports, as a trace row.
class RecordingBot : public DeviceDriver {
 public:
  explicit RecordingBot(std::uint64_t seed) : bot_(seed) {}
  void Sample(long frame, DeviceFrame& out) override {
    bot_.Sample(frame, out);
    HeadTraceRow row;
    row.dt = 1.0f / kFps;
    row.position = out.head.position;
    const Vector3 euler = out.head.rotation.EulerAngles();
    row.pitch = euler.x;
    row.yaw = euler.y;
    row.roll = euler.z;
    row.acceleration = out.head.acceleration;
    row.angularVelocity = out.head.angularVelocity;
    row.stickX = out.thumbstick.x;
    row.back = out.back;
    row.worn = out.worn;
    trace.rows.push_back(row);
  }
  HeadTrace trace;

 private:
  BotDriver bot_;
};

std::string RecordBotTrace(const std::string& folder) {
  World world;
  std::string error;
  EXPECT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  EXPECT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  SceneManager::SetDefaultContentFolder(PECK_CONTENT_DIR);
  SceneManager& scenes = world.Service<SceneManager>();
  EXPECT_TRUE(scenes.LoadSceneList(error)) << error;
  world.Service<Preferences>().Open(folder + "/recording-preferences");
  RecordingBot& recorder = world.Service<Devices>().UseDriver<RecordingBot>(1);
  ForceLoad::BeforeFirstScene();
  EXPECT_TRUE(scenes.LoadScene(0));
  for (long i = 0; i < static_cast<long>(kSeconds * kFps); ++i) world.Frame(1.0f / kFps);
  const std::string path = folder + "/bot.csv";
  std::ofstream(path) << FormatHeadTrace(recorder.trace);
  return path;
}

TEST(MenuTraceRunTest, ARecordedHeadMotionCalibratesStartsPlaysTheFirstLevelAndLeavesByExit) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "peck-menu-trace";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string trace = RecordBotTrace(folder.string());

  const testing::RunResult run = testing::Peck("--head-trace " + trace + " --seconds 70 --log --prefs " +
                                               (folder / "preferences").string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& log = run.output;
  auto at = [&](const std::string& line, std::size_t from = 0) { return log.find(line, from); };
  const std::size_t title = at(" scene Title\n");
  const std::size_t selection = at(" scene LevelSelection\n", title);
  const std::size_t level = at(" scene Level01\n", selection);
  const std::size_t started = at(" log M A T C H = started\n", level);
  const std::size_t ended = at(" log M A T C H = ended\n", started);
  const std::size_t back = at(" scene LevelSelection\n", ended);
  ASSERT_NE(title, std::string::npos) << log;
  EXPECT_NE(selection, std::string::npos) << "calibrated and pecked START\n" << log;
  EXPECT_NE(level, std::string::npos) << "pecked the first pad\n" << log;
  EXPECT_NE(started, std::string::npos) << "pressed START on the match screen\n" << log;
  EXPECT_NE(ended, std::string::npos) << log;
  EXPECT_NE(back, std::string::npos) << "pecked EXIT after the match\n" << log;
  EXPECT_NE(at(" log NEW RECORD\n", ended), std::string::npos) << "the first match's score is a best";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace peck
