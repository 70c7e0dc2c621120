// The OpenXR driver through the system's loader, the core validation layer and the project's test runtime
// (tests/xr_runtime): the session's life, the head and the controllers as the game's own components see
// them, and the missing runtime.
#include <gtest/gtest.h>
#include <openxr/openxr.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "flow/BackQuit.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/Devices.h"
#include "platform/devices/DisplayService.h"
#include "platform/devices/Headset.h"
#include "platform/devices/InputTracking.h"
#include "platform/devices/TrackedHead.h"
#include "platform/devices/openxr/OpenXRDriver.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/Renderer.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "player/GyroData.h"
#include "player/PlayerManager.h"
#include "ui/PlayerUI.h"
#include "ui/UI_PlayerFader.h"
#include "xr_runtime/TestRuntimeScript.h"

namespace peck {
namespace {

constexpr float kPeriod = static_cast<float>(kTestRuntimeFramePeriod) * 1e-9f;
constexpr const char* kValidation = "XR_APILAYER_LUNARG_core_validation";

// Where the validation layer writes its messages; it creates the file only for the first one.
std::string ValidationFile() {
  static const std::string path = ::testing::TempDir() + "peck-xr-validation-" + std::to_string(getpid()) + ".txt";
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every test talks to the test runtime through the validation layer, and fails on any message it writes.
class OpenXRTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("XR_CORE_VALIDATION_FILE_NAME", ValidationFile().c_str(), 1);
    setenv("XR_API_LAYER_PATH", "/usr/share/openxr/1/api_layers/explicit.d", 1);
  }
  void SetUp() override {
    setenv("XR_RUNTIME_JSON", PECK_XR_TEST_RUNTIME, 1);
    std::filesystem::remove(ValidationFile());
  }
  void TearDown() override {
    Debug::SetCapture({});
    EXPECT_FALSE(std::filesystem::exists(ValidationFile())) << ReadFile(ValidationFile());
  }

  static OpenXRSettings Settings() {
    OpenXRSettings settings;
    settings.extensions = {XR_PECKTEST_HEAD_SCRIPT_EXTENSION_NAME};
    settings.apiLayers = {kValidation};
    return settings;
  }

  // Opens the driver on the test runtime and fetches the script functions.
  OpenXRDriver& Open(World& world) {
    std::string error;
    std::unique_ptr<OpenXRDriver> opened = OpenXRDriver::Open(Settings(), error);
    EXPECT_NE(opened, nullptr) << error;
    if (!opened) std::abort();
    OpenXRDriver& driver = *opened;
    world.Service<Devices>().SetDriver(std::move(opened));
    instance = reinterpret_cast<XrInstance>(static_cast<std::uintptr_t>(driver.InstanceHandle()));
    Fetch("xrScriptHeadMotionPECKTEST", scriptHead);
    Fetch("xrSetControllerPECKTEST", setController);
    Fetch("xrSetWornPECKTEST", setWorn);
    Fetch("xrStopSessionPECKTEST", stopSession);
    return driver;
  }
  template <class F>
  void Fetch(const char* name, F& out) {
    PFN_xrVoidFunction f = nullptr;
    ASSERT_EQ(xrGetInstanceProcAddr(instance, name, &f), XR_SUCCESS) << name;
    out = reinterpret_cast<F>(f);
  }

  // The head moves with these velocities (the runtime's LOCAL axes: -z forward) from game frame `frame`
  // on: the runtime's n-th frame is displayed at n periods, and the driver runs one per game frame.
  void HeadFrom(long frame, XrVector3f linear, XrVector3f angular = {0, 0, 0}) {
    const XrTime from = frame * kTestRuntimeFramePeriod - kTestRuntimeFramePeriod / 2;
    ASSERT_EQ(scriptHead(instance, from, &linear, &angular), XR_SUCCESS);
  }
  void Controller(XrVector2f stick, bool back, bool select = false) {
    ASSERT_EQ(setController(instance, &stick, back, select), XR_SUCCESS);
  }
  void Worn(bool worn) { ASSERT_EQ(setWorn(instance, worn), XR_SUCCESS); }

  XrInstance instance = XR_NULL_HANDLE;
  PFN_xrScriptHeadMotionPECKTEST scriptHead = nullptr;
  PFN_xrSetControllerPECKTEST setController = nullptr;
  PFN_xrSetWornPECKTEST setWorn = nullptr;
  PFN_xrStopSessionPECKTEST stopSession = nullptr;
};

TEST_F(OpenXRTest, TheSessionReachesFocusedAndStopsCleanly) {
  World world;
  OpenXRDriver& driver = Open(world);
  EXPECT_EQ(driver.RuntimeName(), "Peck test runtime");
  EXPECT_EQ(driver.State(), OpenXRDriver::SessionState::Unknown) << "events wait for the first frame";
  world.Frame(kPeriod);
  EXPECT_EQ(driver.State(), OpenXRDriver::SessionState::Focused);
  EXPECT_TRUE(driver.Running());
  EXPECT_TRUE(Devices::Current().Readings().worn);
  EXPECT_EQ(driver.InteractionProfile(), "/interaction_profiles/oculus/touch_controller");
  EXPECT_STREQ(driver.BaseSpaceName(), "STAGE");
  for (int i = 0; i < 9; ++i) world.Frame(kPeriod);
  EXPECT_EQ(driver.DisplayTime(), 10 * kTestRuntimeFramePeriod) << "one runtime frame per game frame";
  EXPECT_FLOAT_EQ(driver.FramePeriod(), kPeriod);

  EXPECT_TRUE(driver.Close());
  EXPECT_EQ(driver.State(), OpenXRDriver::SessionState::Exiting);
  EXPECT_FALSE(driver.Running());
  EXPECT_TRUE(driver.Finished());
  world.Frame(kPeriod);  // a closed driver leaves the head at rest
  EXPECT_FALSE(Devices::Current().Readings().worn);

  // Everything was released: the loader takes a new instance (it allows one at a time).
  std::string error;
  std::unique_ptr<OpenXRDriver> again = OpenXRDriver::Open(Settings(), error);
  ASSERT_NE(again, nullptr) << error;
  DeviceFrame readings;
  again->Sample(0, readings);
  EXPECT_EQ(again->State(), OpenXRDriver::SessionState::Focused);
}

TEST_F(OpenXRTest, AnExitAskedForMidRunEndsTheSessionThroughItsStates) {
  World world;
  OpenXRDriver& driver = Open(world);
  world.Frame(kPeriod);
  driver.RequestExit();
  world.Frame(kPeriod);
  EXPECT_EQ(driver.State(), OpenXRDriver::SessionState::Exiting);
  EXPECT_TRUE(driver.Finished());
  EXPECT_TRUE(driver.Close());
}

// The runtime stopping the session on its own: for standby the session is begun again when the runtime
// makes it ready; for good, the driver reports that the game should close.
TEST_F(OpenXRTest, TheRuntimeStoppingTheSessionIsFollowed) {
  World world;
  OpenXRDriver& driver = Open(world);
  std::vector<std::string> logs;
  Debug::SetCapture([&](long, LogLevel, std::string_view m) { logs.emplace_back(m); });
  world.Frame(kPeriod);
  ASSERT_EQ(stopSession(instance, XR_FALSE), XR_SUCCESS);
  world.Frame(kPeriod);
  EXPECT_EQ(driver.State(), OpenXRDriver::SessionState::Focused) << "ended, made ready and begun again";
  EXPECT_TRUE(driver.Running());
  EXPECT_FALSE(driver.Finished());

  ASSERT_EQ(stopSession(instance, XR_TRUE), XR_SUCCESS);
  world.Frame(kPeriod);
  EXPECT_EQ(driver.State(), OpenXRDriver::SessionState::Exiting);
  EXPECT_TRUE(driver.Finished());
  EXPECT_FALSE(Devices::Current().Readings().worn);
  const std::vector<std::string> expected = {"OpenXR: the runtime stopped the session",
                                             "OpenXR: the runtime stopped the session",
                                             "OpenXR: the runtime asked the game to close"};
  EXPECT_EQ(logs, expected);
  EXPECT_TRUE(driver.Close());
}

TEST_F(OpenXRTest, WithoutARuntimeOpeningFailsWithOneLine) {
  setenv("XR_RUNTIME_JSON", (::testing::TempDir() + "no-such-runtime.json").c_str(), 1);
  std::string error;
  ::testing::internal::CaptureStderr();
  std::unique_ptr<OpenXRDriver> driver = OpenXRDriver::Open(Settings(), error);
  const std::string loaderOutput = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(driver, nullptr);
  EXPECT_EQ(error.rfind("OpenXR: no runtime is available", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_EQ(loaderOutput, "") << "the driver's line is the only report";
}

// The head's pose turns into the rig's left-handed axes; its velocities stay in the headset's axes.
TEST_F(OpenXRTest, AScriptedYawTurnsTheHeadCamera) {
  World world;
  SceneObject* head = SceneObject::Create("Head");
  head->AddComponent<TrackedHead>();
  Open(world);
  const float rate = 0.5f;  // rad/s about +y: a turn to the left
  HeadFrom(1, {0, 0, 0}, {0, rate, 0});
  for (int i = 0; i < 90; ++i) world.Frame(kPeriod);

  const Vector3 euler = head->transform().LocalRotation().EulerAngles();
  const float turned = rate * 89.5f * kPeriod * Mathf::Rad2Deg;  // the script starts half a frame before the first
  EXPECT_NEAR(Mathf::DeltaAngle(euler.y, -turned), 0, 0.01f) << "yaw left is negative in the rig";
  EXPECT_NEAR(euler.x, 0, 0.01f);
  const Vector3 position = head->transform().LocalPosition();
  EXPECT_NEAR(position.y, 1.5f, 1e-5f) << "the test runtime's LOCAL origin is 1.5 m above the stage floor";
  const Vector3 w = DisplayService::Shared().AngularVelocity();
  EXPECT_NEAR(w.y, rate, 1e-5f);
  EXPECT_NEAR(w.x, 0, 1e-5f);
  EXPECT_NEAR(w.z, 0, 1e-5f);

  // With positional tracking off the camera only turns, however the head moves.
  Headset::SetPositionalTracking(false);
  HeadFrom(91, {0.5f, 0.5f, 0}, {0, 0, 0});
  for (int i = 0; i < 10; ++i) world.Frame(kPeriod);
  EXPECT_EQ(head->transform().LocalPosition(), position);
}

// Without a STAGE space the driver has no floor to measure: the head starts at the usual eye height.
TEST_F(OpenXRTest, WithoutAStageTheHeadStartsAtEyeHeight) {
  setenv("PECK_TESTRT_NO_STAGE", "1", 1);
  World world;
  OpenXRDriver& driver = Open(world);
  HeadFrom(1, {0, 0.5f, 0});
  for (int i = 0; i < 10; ++i) world.Frame(kPeriod);
  unsetenv("PECK_TESTRT_NO_STAGE");
  EXPECT_STREQ(driver.BaseSpaceName(), "LOCAL");
  EXPECT_NEAR(Devices::Current().Readings().head.position.y, 1.6f + 0.5f * 9.5f * kPeriod, 1e-5f);
}

// Moving forward while turned: the acceleration is read in the headset's axes, so a thrust along the
// direction the head faces is -z whatever the head's heading.
TEST_F(OpenXRTest, AccelerationIsTheChangeOfVelocityInTheHeadsetAxes) {
  World world;
  Open(world);
  HeadFrom(1, {0, 0, 0}, {0, Mathf::PI / 2, 0});  // a quarter turn left over one second
  HeadFrom(91, {0, 0, 0});
  for (int i = 0; i < 95; ++i) world.Frame(kPeriod);
  HeadFrom(96, {-0.2f, 0, 0});  // facing -x now: this is straight ahead
  world.Frame(kPeriod);
  const Vector3 a = DisplayService::Shared().Acceleration();
  EXPECT_NEAR(a.z, -0.2f / kPeriod, 0.01f);
  EXPECT_NEAR(a.x, 0, 0.01f);
  EXPECT_NEAR(a.y, 0, 0.01f);
  std::vector<XRNodeState> nodes;
  InputTracking::GetNodeStates(nodes);
  Vector3 centre;
  ASSERT_TRUE(nodes.at(1).nodeType == XRNode::CenterEye && nodes[1].TryGetAcceleration(centre));
  EXPECT_EQ(centre, a) << "the centre-eye node carries the same motion";
  world.Frame(kPeriod);
  EXPECT_NEAR(DisplayService::Shared().Acceleration().z, 0, 1e-4f) << "steady speed: no acceleration";
}

// The player's rig from its template, in the test scene with a target ahead, run by the driver.
class OpenXRRigTest : public OpenXRTest {
 protected:
  void SetUp() override {
    OpenXRTest::SetUp();
    std::string error;
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
    ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
    SceneLoader loader(world, PECK_CONTENT_DIR);
    const SceneLoadResult scene = loader.LoadFile(PECK_CONTENT_DIR "/test/peck-target.yaml");
    ASSERT_TRUE(scene) << scene.error;
    rig = world.Find("Player/CameraRig");
    ASSERT_NE(rig, nullptr);
    target = world.Find("Target");
    ASSERT_NE(target, nullptr);
    driver = &Open(world);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kPeriod);
  }

  World world;
  SceneObject* rig = nullptr;
  SceneObject* target = nullptr;
  OpenXRDriver* driver = nullptr;
};

// The game's own peck detector sees a forward thrust of the headset: a small one pecks, a bigger one
// pecks hard, and the target ahead is hit.
TEST_F(OpenXRRigTest, AForwardThrustBecomesAPeck) {
  std::vector<std::pair<long, std::string>> pecks;
  Debug::SetCapture([&](long frame, LogLevel, std::string_view m) {
    if (m.starts_with("CALL")) pecks.emplace_back(frame, m);
  });
  HeadFrom(30, {0, 0, -0.1f});  // 9 m/s² for one frame, then steady
  HeadFrom(34, {0, 0, 0});
  HeadFrom(60, {0, 0, -0.3f});
  HeadFrom(64, {0, 0, 0});
  Frames(80);
  const std::vector<std::pair<long, std::string>> expected = {{30, "CALL PECK!!!"}, {60, "CALL HARD!!!"}};
  EXPECT_EQ(pecks, expected);
  EXPECT_FALSE(target->ActiveSelf()) << "the first peck hit the target";
}

TEST_F(OpenXRRigTest, TheStickSnapTurnsTheView) {
  Frames(5);
  const float before = rig->transform().EulerAngles().y;
  Controller({1, 0}, false);
  Frames(1);
  EXPECT_NEAR(Mathf::DeltaAngle(before, rig->transform().EulerAngles().y), 45, 0.01f);
  Controller({0, 0}, false);
  Frames(1);
  Controller({-0.9f, 0}, false);
  Frames(1);
  EXPECT_NEAR(Mathf::DeltaAngle(before, rig->transform().EulerAngles().y), 0, 0.01f);
}

TEST_F(OpenXRRigTest, TheBackKeyReachesTheBackKeyComponents) {
  target->AddComponent<BackQuit>();
  PlayerUI* ui = PlayerManager::Instance()->ui.Get();
  ASSERT_NE(ui, nullptr);
  Frames(5);
  Controller({0, 0}, true);
  Frames(2);
  EXPECT_TRUE(ui->backButton->Enabled()) << "the first press shows the back sign";
  Controller({0, 0}, false);
  Frames(10);
  EXPECT_FALSE(SceneManager::Get().QuitRequested());
  Controller({0, 0}, true);
  Frames(1);
  EXPECT_TRUE(SceneManager::Get().QuitRequested()) << "a second press within a second quits";
}

TEST_F(OpenXRRigTest, TakingTheHeadsetOffDarkensTheView) {
  PlayerUI* ui = PlayerManager::Instance()->ui.Get();
  ASSERT_NE(ui, nullptr);
  auto cover = [] {
    UI_PlayerFader* fader = UI_PlayerFader::OfPlayer();
    const Renderer* r = fader ? fader->rend.Get() : nullptr;
    return r && r->IsShown();
  };
  Frames(90);
  ASSERT_TRUE(ui->playerInside);
  ASSERT_FALSE(cover());

  Worn(false);
  Controller({1, 0}, true);  // input does not reach a session without focus
  Frames(1);
  EXPECT_EQ(driver->State(), OpenXRDriver::SessionState::Synchronized);
  EXPECT_FALSE(Devices::Current().Readings().worn);
  EXPECT_EQ(Devices::Current().Readings().thumbstick.x, 0);
  EXPECT_FALSE(Devices::Current().Readings().back);
  Frames(45);
  EXPECT_FALSE(ui->playerInside);
  EXPECT_TRUE(cover()) << "the view darkens";

  Controller({0, 0}, false);
  Worn(true);
  Frames(1);
  EXPECT_EQ(driver->State(), OpenXRDriver::SessionState::Focused);
  Frames(90);
  EXPECT_TRUE(ui->playerInside);
  EXPECT_FALSE(cover()) << "and opens when the headset is back on";
}

}  // namespace
}  // namespace peck
