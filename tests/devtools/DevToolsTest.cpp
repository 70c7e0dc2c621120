// The developer tools: capture file names, value graphs, the debug display toggle, the nudge and the
// trajectory test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "devtools/DebugGraphLine.h"
#include "devtools/ForceMovement.h"
#include "devtools/Grenade.h"
#include "devtools/GrenadeThrower.h"
#include "devtools/ProjectileHelper.h"
#include "devtools/ScreenShot.h"
#include "devtools/ScreenshotMovie.h"
#include "devtools/ToggleDebugUI.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/devices/Devices.h"
#include "platform/devices/ScriptedDriver.h"
#include "platform/rendering/LineRenderer.h"
#include "platform/assets/Assets.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"

namespace peck {
namespace {

namespace fs = std::filesystem;
constexpr float kDt = 1.0f / 50;

class DevToolsTest : public ::testing::Test {
 protected:
  // Installs a scripted driver as the source of input; the fixture holds a plain pointer to it.
  // Tests set next or call SetKey and then run a frame, so what the tools see is exact.
  void SetUp() override {
    driver = &Devices::Current().UseDriver<ScriptedDriver>();
    Debug::SetCapture([this](long, LogLevel level, std::string_view m) {
      logs.push_back(std::string(LogLevelName(level)) + ": " + std::string(m));
    });
  }
  void TearDown() override { Debug::SetCapture({}); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  bool Logged(const std::string& line) const { return std::find(logs.begin(), logs.end(), line) != logs.end(); }

  World world;
  ScriptedDriver* driver = nullptr;
  std::vector<std::string> logs;
};

TEST(ProjectileHelperTest, TheFlatRangeSpeedLandsTheThrowAtItsRange) {
  float t = 0;
  // The speed is √(30 · 9.80665) ≈ 17.15 m/s and the time √(30 / 4.903) ≈ 2.47 s. At 45 degrees
  // that is about 12.13 m/s per axis: 12.13 · 2.4735 ≈ 30 m along, and the same 30 m of climb is
  // cancelled by the fall under gravity, hence y = 0.
  const float speed = ProjectileHelper::ComputeSpeedToReachMaxFlatRange(30, -9.80665f, t);
  EXPECT_NEAR(speed, std::sqrt(30 * 9.80665f), 1e-3f) << "the 45-degree speed for a range is √(range × g)";
  EXPECT_NEAR(t, std::sqrt(30 / (0.5f * 9.80665f)), 1e-5f);
  const float v = speed * 0.70710677f;
  const Vector3 landing = ProjectileHelper::ComputePositionAtTimeAhead({0, 0, 0}, {v, v, 0}, -9.80665f, t);
  EXPECT_NEAR(landing.x, 30, 1e-3f);
  EXPECT_NEAR(landing.y, 0, 1e-3f);

  // One step moves with the old velocity, then gravity acts.
  Vector3 p{0, 10, 0}, vel{1, 0, 0};
  // Vertical speed is still 0 during the move, so y stays at 10; letting gravity act first would
  // give 10 - 5 · 0.5 = 7.5.
  ProjectileHelper::UpdateProjectile(p, vel, -10, 0.5f);
  EXPECT_EQ(p, Vector3(0.5f, 10, 0));
  EXPECT_EQ(vel, Vector3(1, -5, 0));
}

TEST_F(DevToolsTest, ScreenshotsAreNumberedFromTheirIndexAndSayThereIsNoDisplayHeadless) {
  auto* shot = SceneObject::Create("Camera")->AddComponent<ScreenShot>();
  EXPECT_EQ(shot->superSize, 2);
  shot->DoScreenShot();
  shot->DoScreenShot();
  // The index is used first and raised afterwards: shots 0000 and 0001 leave it at 2, even though
  // nothing was written.
  EXPECT_EQ(shot->index, 2);
  EXPECT_TRUE(Logged("warning: ScreenCapture: no display to capture, \"./Screenshots/shot 0000.png\" not written"));
  EXPECT_TRUE(Logged("warning: ScreenCapture: no display to capture, \"./Screenshots/shot 0001.png\" not written"));
}

TEST_F(DevToolsTest, ImageSequencesTakeTheFirstFreeFolderNameAndNameEachFrame) {
  std::string pattern = (fs::temp_directory_path() / "peck-movie-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string base = (fs::path(pattern) / "ScreenshotMovieOutput").string();
  std::vector<ScreenshotMovie*> movies;
  for (int i = 0; i < 2; ++i) {
    SceneObject* o = SceneObject::Create("Movie");
    o->SetActive(false);
    auto* m = o->AddComponent<ScreenshotMovie>();
    // Set while the object is off, because activation is what picks realFolder and creates it. The
    // second movie then finds the first one's folder and adds 1.
    m->folder = base;
    o->SetActive(true);
    movies.push_back(m);
  }
  EXPECT_EQ(movies[0]->realFolder, base);
  EXPECT_EQ(movies[1]->realFolder, base + "1") << "the second sequence does not write over the first";
  EXPECT_TRUE(fs::is_directory(base));
  EXPECT_TRUE(fs::is_directory(base + "1"));

  world.Frame(0.5f);  // however long the frame, game time steps by 1 / 25 s
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.04f);
  EXPECT_TRUE(Logged("log: " + base + "/shot 0001.png"));
  EXPECT_TRUE(Logged("log: " + base + "1/shot 0001.png"));
  EXPECT_TRUE(Logged("warning: ScreenCapture: no display to capture, \"" + base + "/shot 0001.png\" not written"));
  world.Frame(0.5f);
  EXPECT_TRUE(Logged("log: " + base + "/shot 0002.png"));

  // The fixed step belongs to recording, so both sequences are stopped before the 0.5 s frame is
  // expected to count in full.
  for (ScreenshotMovie* m : movies) m->sceneObject().SetActive(false);
  world.Frame(0.5f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.5f) << "frames take their own time once recording stops";
  fs::remove_all(pattern);
}

TEST_F(DevToolsTest, AValueGraphScrollsLeftWithTheNewestValueAtTheRightInFixedStorage) {
  struct Case {
    int length;
    std::vector<float> expected;  // after plotting 1, 2, 3, 4
  };
  // For length 3 the samples go 0 0 1, 0 1 2, 1 2 3, 2 3 4. Length 1 keeps just the newest value,
  // and length 5 still has one of its starting zeros at the left.
  for (const Case& c : {Case{3, {2, 3, 4}}, Case{1, {4}}, Case{5, {0, 1, 2, 3, 4}}}) {
    SCOPED_TRACE("length " + std::to_string(c.length));
    SceneObject* o = SceneObject::Create("Graph");
    o->SetActive(false);
    o->transform().SetLocalPosition({0, 0, 0.7f});
    auto* line = o->AddComponent<LineRenderer>();
    auto* graph = o->AddComponent<DebugGraphLine>();
    graph->pointsLenght = c.length;
    graph->horizontalSpacing = 0.5f;
    graph->rend = line;
    o->SetActive(true);
    // Activation has made the samples by now, at the length set above; a later change of this
    // address would mean the storage was allocated again.
    const float* samples = graph->points.data();
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) {
      graph->drawValue = v;
      Frames(1);
    }
    EXPECT_EQ(graph->points, c.expected);
    EXPECT_EQ(graph->points.data(), samples) << "the samples stay where they were made";
    ASSERT_EQ(line->positionCount(), c.length);
    for (int i = 0; i < c.length; ++i)
      EXPECT_EQ(line->GetPosition(i), Vector3(0.5f * static_cast<float>(i), c.expected[static_cast<std::size_t>(i)], 0.7f));
    SceneObject::Destroy(o);
  }
}

TEST_F(DevToolsTest, EachBackKeyReleaseFlipsTheDebugDisplayAndTheBKeyNudges) {
  SceneObject* display = SceneObject::Create("DebugUI");
  display->SetActive(false);
  auto* toggle = SceneObject::Create("Toggle")->AddComponent<ToggleDebugUI>();
  toggle->debugUI = display;
  auto* nudged = SceneObject::Create("Nudged");
  nudged->AddComponent<ForceMovement>();
  Frames(1);
  EXPECT_FALSE(toggle->toggle) << "taken from the display on the first frame";
  // Entering with expected true, the display is off: three frames of holding leave it so and the
  // release turns it on. The second pass goes the other way.
  for (bool expected : {true, false}) {
    driver->next.back = true;
    Frames(3);
    EXPECT_EQ(display->ActiveSelf(), !expected) << "holding does nothing yet";
    driver->next.back = false;
    Frames(2);
    EXPECT_EQ(display->ActiveSelf(), expected);
    EXPECT_EQ(toggle->toggle, expected);
  }
  driver->SetKey("b", true);
  Frames(3);
  driver->SetKey("b", false);
  // A frame with the key up is needed in between, or the second press would look like the first
  // still held. Three held frames count once, so two presses give (2, 2, 2).
  Frames(1);
  driver->SetKey("b", true);
  Frames(1);
  EXPECT_EQ(nudged->transform().Position(), Vector3(2, 2, 2)) << "one metre per axis per press";
}

TEST_F(DevToolsTest, TheTrajectoryTestKeepsItsSpeedInRangeShowsTheArcAndThrowsGrenades) {
  SceneObject* marker = SceneObject::Create("Marker");
  world.MarkTemplate(*marker);
  SceneObject* grenade = SceneObject::Create("Grenade");
  grenade->AddComponent<Grenade>();
  world.MarkTemplate(*grenade);
  auto* thrower = SceneObject::Create("Thrower")->AddComponent<GrenadeThrower>();
  thrower->m_TrajectoryObject = marker;
  thrower->m_GrenadeObject = grenade;
  thrower->m_NumTrajectoryPositions = 5;
  Frames(1);
  ASSERT_EQ(thrower->m_TrajectoryObjects.size(), 5u);
  EXPECT_FLOAT_EQ(thrower->m_CurrentDesiredSpeed, 12);

  float t = 0;
  const float limit = ProjectileHelper::ComputeSpeedToReachMaxFlatRange(30, -9.80665f, t);
  struct Case {
    const char* key;
    float speed, angle;
  };
  // The cases run on the same thrower and build on each other: speed climbs from 12 to about
  // 17.15, drops to 0.5 and stays there while the angle goes to 60 and then across to -60. 150
  // frames are 3 s, enough to reach the limits.
  for (const Case c : {Case{"up", limit, 0}, Case{"down", 0.5f, 0}, Case{"right", 0.5f, 60}, Case{"left", 0.5f, -60}}) {
    SCOPED_TRACE(c.key);
    driver->SetKey(c.key, true);
    Frames(150);
    driver->SetKey(c.key, false);
    EXPECT_NEAR(thrower->m_CurrentDesiredSpeed, c.speed, 1e-4f);
    EXPECT_NEAR(thrower->m_CurrentDesiredAngle, c.angle, 1e-4f);
  }

  // Full speed straight along +x: 45 degrees up, and the markers lie on the arc facing the next one.
  thrower->m_CurrentDesiredAngle = 0;
  driver->SetKey("up", true);
  Frames(150);
  driver->SetKey("up", false);
  ASSERT_NEAR(thrower->m_CurrentDesiredAngle, 0, 1e-3f);
  const Vector3 v = thrower->LaunchVelocity();
  EXPECT_NEAR(v.x, limit * 0.70710677f, 1e-3f);
  EXPECT_NEAR(v.y, limit * 0.70710677f, 1e-3f);
  EXPECT_NEAR(v.z, 0, 1e-3f);
  SceneObject* m2 = thrower->m_TrajectoryObjects[2].Get();
  // The thrower stands at the origin, so the arc starts there; marker 2 stands 0.6 s along it.
  const Vector3 expected = ProjectileHelper::ComputePositionAtTimeAhead({}, v, -9.80665f, 0.6f);
  EXPECT_NEAR(Vector3::Distance(m2->transform().Position(), expected), 0, 1e-4f);
  const Vector3 toNext = thrower->m_TrajectoryObjects[3]->transform().Position() - m2->transform().Position();
  EXPECT_NEAR(Vector3::Dot(m2->transform().Forward(), toNext.Normalized()), 1, 1e-4f);

  driver->next.fire = true;
  Frames(1);
  driver->next.fire = false;
  Grenade* flying = nullptr;
  // The template has the same name, so IsTemplate picks out the thrown copy.
  for (SceneObject* o : world.Roots())
    if (o->Name() == "Grenade" && !o->IsTemplate()) flying = o->GetComponent<Grenade>();
  ASSERT_NE(flying, nullptr);
  const Ref<SceneObject> thrown(&flying->sceneObject());
  float lastX = 0;
  // The flight takes about 2.47 s, or 124 frames. The limit of 400 lets the test fail rather than
  // hang if the grenade stays. x is read before the frame because the object may be gone after it.
  for (int i = 0; i < 400 && thrown; ++i) {
    lastX = thrown->transform().Position().x;
    Frames(1);
  }
  EXPECT_FALSE(thrown) << "destroyed once below the ground";
  // The grenade covers about 12.13 · 0.02 = 0.24 m per frame, so 0.8 allows a little over three
  // frames of error.
  EXPECT_NEAR(lastX, 30, 0.8f) << "lands near the range";
}

TEST_F(DevToolsTest, TheToolsSceneRunsFromSceneData) {
  std::string error;
  // Settings and assets go in before the scene, so that whatever the scene uses from them is
  // already there.
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  SceneLoader loader(world, PECK_CONTENT_DIR);
  const SceneLoadResult scene = loader.LoadFile(PECK_CONTENT_DIR "/test/devtools.yaml");
  ASSERT_TRUE(scene) << scene.error;
  Frames(2);
  auto* thrower = world.Find("Thrower")->GetComponent<GrenadeThrower>();
  EXPECT_EQ(thrower->m_TrajectoryObjects.size(), 12u);
  // The display flips on release, so the key goes down for one frame and up before the check.
  driver->next.back = true;
  Frames(1);
  driver->next.back = false;
  Frames(2);
  SceneObject* display = world.Find("DebugUI");
  EXPECT_TRUE(display->ActiveSelf());
  EXPECT_TRUE(Logged("warning: ScreenCapture: no display to capture, \"./Screenshots/shot 0000.png\" not written"))
      << "the display's activation hook takes a screenshot";
  // The newest sample is at the back, so this shows that the graph inside the display has started
  // plotting.
  EXPECT_FLOAT_EQ(display->transform().Find("Graph")->sceneObject().GetComponent<DebugGraphLine>()->points.back(), 0.5f);
}

}  // namespace
}  // namespace peck
