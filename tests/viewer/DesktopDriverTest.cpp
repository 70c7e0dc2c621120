// The desktop head in a real scene, without a window: clicks and long presses become pecks and hard pecks
// through the game's own peck detector; scripted input and the scene reload key.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ViewerProcess.h"
#include "platform/devices/DesktopDriver.h"
#include "app/viewer/InputScript.h"
#include "app/viewer/SceneReload.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/Devices.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"

namespace peck {
namespace {

constexpr float kDt = 1.0f / 72;

// Each test gets the project's settings and assets, its own preferences file and the desktop
// driver as the head, then loads what it needs and sets the driver's input by hand. Log lines are
// kept with the frame they came in, and pecks are counted from those lines.
class DesktopHeadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Service<Preferences>().Open(folder.path / "preferences");
    std::string error;
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
    ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
    scenes = &world.Service<SceneManager>();
    scenes->SetContentFolder(PECK_CONTENT_DIR);
    driver = &world.Service<Devices>().UseDriver<DesktopDriver>(kDt);
    Debug::SetCapture([this](long frame, LogLevel, std::string_view m) {
      logs.push_back(std::to_string(frame) + " " + std::string(m));
    });
  }
  // The capture callback holds this fixture, so it is taken out before the log list it writes to
  // is destroyed.
  void TearDown() override { Debug::SetCapture({}); }
  // A failed ASSERT returns from this helper alone; the calling test runs on.
  void Load(const std::string& file) {
    const SceneLoadResult result = scenes->LoadScene(file);
    ASSERT_TRUE(result) << result.error;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  // Searches inside each line, because an entry begins with its frame number.
  int Count(std::string_view message) const {
    return static_cast<int>(std::count_if(logs.begin(), logs.end(), [&](const std::string& l) {
      return l.find(message) != std::string::npos;
    }));
  }

  // Declared before world and so destroyed after it: the preferences that world opens lie in this
  // folder.
  testing::TempFolder folder{"peck-desktop-head"};
  World world;
  SceneManager* scenes = nullptr;
  DesktopDriver* driver = nullptr;
  std::vector<std::string> logs;
};

TEST_F(DesktopHeadTest, AClickIsOnePeckAndALongPressOneHardPeck) {
  Load(PECK_CONTENT_DIR "/test/peck-target.yaml");
  Frames(20);
  driver->input.peck = true;
  // Three frames are about 0.04 s, a click. The thrust starts on release, and the 60 frames after
  // it leave time for it to end.
  Frames(3);
  driver->input.peck = false;
  Frames(60);
  EXPECT_EQ(Count("CALL PECK!!!"), 1);
  EXPECT_EQ(Count("CALL HARD!!!"), 0);

  // Held well past the hard-peck time: one hard peck when it becomes long, nothing more on release.
  driver->input.peck = true;
  // 60 frames are about 0.83 s. The counts run on from the click above, so one CALL PECK and two
  // thrusts in all mean that the release added nothing.
  Frames(60);
  driver->input.peck = false;
  Frames(60);
  EXPECT_EQ(Count("CALL PECK!!!"), 1);
  EXPECT_EQ(Count("CALL HARD!!!"), 1);
  EXPECT_EQ(driver->thrusts(), 2);
}

TEST_F(DesktopHeadTest, TheMouseTurnsTheHeadButNotDuringAThrust) {
  Load(PECK_CONTENT_DIR "/test/peck-target.yaml");
  driver->input.mouse = {100, -50};  // right and up, in window pixels (y down)
  Frames(1);
  EXPECT_NEAR(driver->yaw(), 100 * driver->degreesPerPixel, 1e-4f);
  EXPECT_NEAR(driver->pitch(), -50 * driver->degreesPerPixel, 1e-4f) << "moving the mouse up looks up";
  // Far past the limit on purpose: up is the negative direction, so the pitch has to stop at -80.
  driver->input.mouse = {0, -5000};
  Frames(1);
  EXPECT_FLOAT_EQ(driver->pitch(), -80) << "the head does not look further up than 80 degrees";

  driver->input.peck = true;
  Frames(1);
  driver->input.peck = false;
  Frames(1);  // the thrust starts on release
  // Taken once the thrust has begun, so that a turn measured next falls inside it.
  const float yaw = driver->yaw();
  driver->input.mouse = {200, 0};
  Frames(1);
  EXPECT_FLOAT_EQ(driver->yaw(), yaw) << "turning during a thrust would spoil the peck";
}

TEST_F(DesktopHeadTest, AReloadShowsAnEditAndABrokenFileKeepsTheRunningScene) {
  const auto file = folder.path / "level.yaml";
  testing::WriteFile(file, "objects:\n  - name: Crate\n");
  Load(file.string());
  std::string message;

  // The mesh name on the file's third line matches no mesh, so the load fails and the message must
  // point at that line.
  testing::WriteFile(file, "objects:\n  - name: Crate\n    components: {MeshFilter: {mesh: Cubee}}\n");
  EXPECT_FALSE(viewer::ReloadScene(*scenes, file.string(), message));
  EXPECT_NE(message.find("level.yaml:3:"), std::string::npos) << message;
  EXPECT_NE(world.Find("Crate"), nullptr) << "the running scene stays";

  testing::WriteFile(file, "objects:\n  - name: Barrel\n");
  EXPECT_TRUE(viewer::ReloadScene(*scenes, file.string(), message)) << message;
  // A good file replaces the running scene rather than adding to it.
  EXPECT_EQ(world.Find("Crate"), nullptr);
  EXPECT_NE(world.Find("Barrel"), nullptr);
}

TEST(InputScriptTest, BadLinesAreNamedByLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The whole message is compared. Comment lines count in the numbering, and frames may not go
  // down from line to line; equal frames are fine, as the next test shows.
  const Case cases[] = {
      {"x press peck", "s.txt line 1: \"x\" is not a frame number"},
      {"4 press peck\n2 release peck", "s.txt line 2: frame 2 comes before frame 4"},
      {"1 mouse 3", "s.txt line 1: mouse needs two numbers: pixels right and up"},
      {"1 press nose", "s.txt line 1: unknown control \"nose\" (peck, left, right, back, debug or reload)"},
      {"# a comment\n1 wiggle", "s.txt line 2: unknown event \"wiggle\" (mouse, press or release)"},
      {"1 press peck now", "s.txt line 1: unexpected \"now\" at the end of the line"},
  };
  for (const Case& c : cases) {
    viewer::InputScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, "s.txt", error)) << c.text;
    EXPECT_EQ(error, c.message);
  }
}

TEST(InputScriptTest, EventsHoldUntilReleasedAndMouseMovesAddUp) {
  viewer::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("2 press right\n2 mouse 5 1\n2 mouse 5 1\n4 release right\n", "s", error)) << error;
  DesktopInput input;
  script.Apply(2, input);
  EXPECT_TRUE(input.stickRight);
  // Two moves in one frame are summed, 5 + 5 and 1 + 1, and y then changes sign.
  EXPECT_EQ(input.mouse, Vector2(10, -2)) << "script y counts up, window y down";
  // Cleared by hand, since moves add to what is there. Frame 3 has no event of its own, and the
  // stick must still be held.
  input.mouse = {};
  script.Apply(3, input);
  EXPECT_TRUE(input.stickRight);
  script.Apply(4, input);
  EXPECT_FALSE(input.stickRight);
}

}  // namespace
}  // namespace peck
