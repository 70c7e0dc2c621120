// The device layer end to end: drivers feeding every head source, the head camera, controller edges,
// and screen capture without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/devices/Devices.h"
#include "platform/devices/DisplayService.h"
#include "platform/devices/Gyroscope.h"
#include "platform/devices/HeadTrace.h"
#include "platform/devices/Headset.h"
#include "platform/devices/InputDevices.h"
#include "platform/devices/InputTracking.h"
#include "platform/devices/ScreenCapture.h"
#include "platform/devices/ScriptedDriver.h"
#include "platform/devices/TrackedHead.h"

namespace peck {
namespace {

// Steps a World one frame at a time with made-up head, controller and key input, then checks what
// each reading layer reports. A test fills a driver's next frame or installs a trace file,
// world.Frame takes that input in, and the results are read through static calls and the rig's
// camera. Those calls take no world argument, so a World is made before anything else in a test
// and gone before another is made. Shared helpers collect all sources into one record per frame,
// which lets whole runs be compared.
constexpr float kFrame = 1.0f / 72;
const std::string kTraces = std::string(PECK_TEST_DATA_DIR) + "/traces/";

// The rows of tests/data/traces/head_sway.csv, in the struct's order.
struct Row {
  Vector3 p;
  // The angles are stored yaw first, while Quaternion::Euler is called with pitch first, so a
  // check has to reorder them.
  float yaw, pitch, roll;
  Vector3 a, w;
  float stick;
  bool back, worn;
};
// Keep these numbers equal to the file's: the first test compares a run of each with operator==.
// Rows three and four share one pose but differ in acceleration and angular velocity, so motion
// worked out from the pose would not match.
const Row kSway[] = {
    {{0.01f, 1.2f, 0.02f}, 10, -5, 1, {0.1f, -0.2f, -2.5f}, {-0.1f, 0.2f, 0.03f}, 0, false, true},
    {{0.02f, 1.21f, 0.05f}, 12, -4, 0.5f, {0.3f, 0.1f, -8}, {-0.05f, 0.4f, 0}, 0.7f, true, true},
    {{0.03f, 1.22f, 0.06f}, 15, -3, 0, {-0.2f, 0, 6}, {0, 0.1f, -0.02f}, 0.7f, false, false},
    {{0.03f, 1.22f, 0.06f}, 15, -3, 0, {0.05f, 0, 1}, {0, -0.1f, 0}, -1, false, true},
};

// Everything the headset layer reports for one frame, through each of its sources.
struct Reading {
  Vector3 displayAcc, displayW;      // shared display service
  Vector3 ownAcc, ownW;              // a display object of the reader's own
  Vector3 nodeAcc, nodeAngAcc;       // centre-eye node
  // Both stay false when no centre-eye node is found, which fails the test instead of letting zero
  // vectors pass as readings.
  bool nodeHasAcc = false, nodeHasAngAcc = false;
  Vector3 gyroAcc, gyroRate;         // device gyroscope
  Vector3 camPosition;               // head camera, local to the rig
  Quaternion camRotation;
  Vector2 stick;
  bool back = false, worn = false;

  // Being defaulted, it compares every member, so a field added to Reading joins the
  // scripted-against-traced check by itself.
  bool operator==(const Reading&) const = default;
};

// A rig placed off the origin and turned, with the head camera under it.
struct Rig {
  SceneObject* root;
  SceneObject* camera;
  // The offset and quarter turn make the camera's local pose differ from its world pose, so a head
  // pose written in world space would show up as a wrong LocalPosition.
  Rig() {
    root = SceneObject::Create("rig");
    root->transform().SetPositionAndRotation({5, 0, -3}, Quaternion::Euler(0, 90, 0));
    camera = SceneObject::Create("head camera", root);
    camera->AddComponent<TrackedHead>();
  }
};

// Call it after world.Frame. The display object and the node list come from the caller so that the
// same two serve the whole run.
Reading Read(const Rig& rig, DisplayService& own, std::vector<XRNodeState>& nodes) {
  Reading r;
  r.displayAcc = DisplayService::Shared().Acceleration();
  r.displayW = DisplayService::Shared().AngularVelocity();
  // The reader's own display object is refreshed by hand here, while the shared one above is read
  // just as the frame left it.
  own.Refresh();
  r.ownAcc = own.Acceleration();
  r.ownW = own.AngularVelocity();
  InputTracking::GetNodeStates(nodes);
  for (const XRNodeState& n : nodes)
    if (n.nodeType == XRNode::CenterEye) {
      r.nodeHasAcc = n.TryGetAcceleration(r.nodeAcc);
      r.nodeHasAngAcc = n.TryGetAngularAcceleration(r.nodeAngAcc);
      break;
    }
  r.gyroAcc = Gyroscope::UserAcceleration();
  r.gyroRate = Gyroscope::RotationRateUnbiased();
  r.camPosition = rig.camera->transform().LocalPosition();
  r.camRotation = rig.camera->transform().LocalRotation();
  r.stick = InputDevices::Thumbstick();
  r.back = InputDevices::BackKey();
  r.worn = Headset::IsWorn();
  return r;
}

// The tolerance holds per axis, not for the distance: with 0.001 on each axis the points may lie
// about 0.0017 apart.
void ExpectNear(Vector3 a, Vector3 b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Compares the angle between the two, because q and -q are the same rotation and a check by
// component could reject equal ones.
void ExpectSameRotation(Quaternion a, Quaternion b, const std::string& what) {
  EXPECT_LT(Quaternion::Angle(a, b), 0.01f) << what;
}

// Runs `frames` frames with the scripted driver set from kSway (a still head after its rows).
std::vector<Reading> RunScripted(int frames) {
  World world;
  Rig rig;
  // The gyroscope reads zero until it is enabled, so without this the gyroAcc and gyroRate checks
  // would fail.
  Gyroscope::SetEnabled(true);
  ScriptedDriver& driver = Devices::Current().UseDriver<ScriptedDriver>();
  DisplayService own;
  std::vector<XRNodeState> nodes;
  std::vector<Reading> out;
  for (int f = 0; f < frames; ++f) {
    if (f < static_cast<int>(std::size(kSway))) {
      const Row& s = kSway[f];
      driver.SetHead(s.p, s.yaw, s.pitch, s.roll, s.a, s.w);
      driver.next.thumbstick = {s.stick, 0};
      driver.next.back = s.back;
      driver.next.worn = s.worn;
    } else {
      // The driver's next frame carries over, so what is not reset here stays as row four left it:
      // position (0.03, 1.22, 0.06), its angles, and worn true.
      driver.next.head.acceleration = {};
      driver.next.head.angularVelocity = {};
      driver.next.thumbstick = {};
      driver.next.back = false;
    }
    // Input must be set before this call and read after it; reading earlier would pair a row with
    // the previous frame's values.
    world.Frame(kFrame);
    out.push_back(Read(rig, own, nodes));
  }
  return out;
}

std::vector<Reading> RunTrace(const std::string& file, int frames) {
  World world;
  Rig rig;
  Gyroscope::SetEnabled(true);
  std::string error;
  // EXPECT rather than ASSERT, since a fatal gtest assertion cannot be used in a function that
  // returns a value. The frame time passed here has to match the file's dt column or the install
  // is refused.
  EXPECT_TRUE(InstallHeadTrace(world, file, kFrame, error)) << error;
  DisplayService own;
  std::vector<XRNodeState> nodes;
  std::vector<Reading> out;
  for (int f = 0; f < frames; ++f) {
    world.Frame(kFrame);
    out.push_back(Read(rig, own, nodes));
  }
  return out;
}

// The scripted and traced runs each have a World of their own, which ends when the helper returns,
// so nothing carries over between them. Equality alone would miss an error common to both, so the
// second loop checks the scripted readings against the table.
TEST(DevicesTest, ScriptedDriverAndTraceFileGiveTheSameHeadThroughEverySource) {
  const int frames = 6;  // four rows, then two frames of a still head
  const std::vector<Reading> scripted = RunScripted(frames);
  const std::vector<Reading> traced = RunTrace(kTraces + "head_sway.csv", frames);
  ASSERT_EQ(traced.size(), scripted.size());
  for (int f = 0; f < frames; ++f) EXPECT_TRUE(traced[f] == scripted[f]) << "frame " << f + 1;

  // What each source derives from the columns.
  Vector3 previousW;
  for (int f = 0; f < frames; ++f) {
    // Frames past the table use its last row: for f = 5 the index is min(5, 3) = 3. The template
    // argument is needed because f is an int and std::size gives a size_t.
    const Row& s = kSway[std::min<std::size_t>(f, std::size(kSway) - 1)];
    const bool still = f >= static_cast<int>(std::size(kSway));
    const Vector3 a = still ? Vector3{} : s.a;
    const Vector3 w = still ? Vector3{} : s.w;
    const Reading& r = scripted[f];
    const std::string at = "frame " + std::to_string(f + 1);
    EXPECT_EQ(r.displayAcc, a) << at;
    EXPECT_EQ(r.displayW, w) << at;
    EXPECT_EQ(r.ownAcc, a) << at;
    EXPECT_EQ(r.ownW, w) << at;
    EXPECT_TRUE(r.nodeHasAcc && r.nodeHasAngAcc) << at;
    EXPECT_EQ(r.nodeAcc, a) << at;
    // Angular acceleration is the change of angular velocity over one frame, starting from rest.
    // For x, frame 1 gives -0.1 * 72 = -7.2 and frame 2 gives (-0.05 + 0.1) * 72 = 3.6. The first
    // still frame shows a change too, from row four's velocity back to zero.
    ExpectNear(r.nodeAngAcc, (w - previousW) / kFrame, 1e-3f, at + " node angular acceleration");
    // The gyroscope reports in units of g: row two's z of -8 becomes about -0.816.
    ExpectNear(r.gyroAcc, a / 9.80665f, 1e-6f, at + " gyroscope user acceleration");
    EXPECT_EQ(r.gyroRate, w) << at;
    EXPECT_EQ(r.camPosition, s.p) << at << ": the pose is kept after the last row";
    ExpectSameRotation(r.camRotation, Quaternion::Euler(s.pitch, s.yaw, s.roll), at);
    EXPECT_EQ(r.stick, Vector2(still ? 0 : s.stick, 0)) << at;
    EXPECT_EQ(r.back, !still && s.back) << at;
    EXPECT_EQ(r.worn, s.worn) << at;
    // Updated last, so that the check above still sees the previous frame's value.
    previousW = w;
  }
}

// Compares three ways to compute forward motion in each of 45 frames, which is 0.625 s. The peaks
// are kept because three sources stuck at zero would agree as well.
TEST(DevicesTest, ForwardThrustTraceReadsForwardThroughEverySource) {
  // The forward-motion value each source of the peck detector computes: the headset sources negate z
  // and turn by the camera's local rotation, the gyroscope source negates z of g-units times g.
  World world;
  Rig rig;
  Gyroscope::SetEnabled(true);
  std::string error;
  ASSERT_TRUE(InstallHeadTrace(world, kTraces + "forward_thrust_72hz.csv", kFrame, error)) << error;
  std::vector<XRNodeState> nodes;
  float peakDisplay = 0, peakNode = 0, peakGyro = 0;
  float peakPositionZ = 0;
  for (int f = 0; f < 45; ++f) {
    world.Frame(kFrame);
    const Quaternion r = rig.camera->transform().LocalRotation();
    const Vector3 a = DisplayService::Shared().Acceleration();
    // Acceleration times the frame time is the speed gained in that frame. With no head turn, -36
    // m/s² along z gives +0.5 m/s forward, the level the peaks must pass.
    const Vector3 display = r * Vector3{a.x, a.y, -a.z} * kFrame;
    InputTracking::GetNodeStates(nodes);
    Vector3 n;
    // The type is tested first, so a changed node order stops the test here instead of reading
    // another node's acceleration.
    ASSERT_TRUE(nodes[1].nodeType == XRNode::CenterEye && nodes[1].TryGetAcceleration(n));
    const Vector3 node = r * Vector3{n.x, n.y, -n.z} * kFrame;
    const Vector3 u = Gyroscope::UserAcceleration();
    // No head rotation is applied on this path, so it matches display.z only while the trace's
    // head keeps looking almost straight ahead.
    const float gyroZ = -(u.z * 9.80665f * kFrame);
    EXPECT_NEAR(display.z, node.z, 1e-6f);
    EXPECT_NEAR(display.z, gyroZ, 1e-5f);
    EXPECT_NEAR(display.x, 0, 1e-6f);
    EXPECT_NEAR(display.y, 0, 1e-6f);
    peakDisplay = std::max(peakDisplay, display.z);
    peakNode = std::max(peakNode, node.z);
    peakGyro = std::max(peakGyro, gyroZ);
    peakPositionZ = std::max(peakPositionZ, rig.camera->transform().LocalPosition().z);
  }
  EXPECT_GT(peakDisplay, 0.5f);
  EXPECT_GT(peakNode, 0.5f);
  EXPECT_GT(peakGyro, 0.5f);
  EXPECT_GT(peakPositionZ, 0.05f) << "the head moves forward in rig space";
}

TEST(DevicesTest, PositionalTrackingOffKeepsTheCameraWhereItIs) {
  World world;
  Rig rig;
  // A start position unlike the driver's head position, so that a camera that stays put can be
  // told from one that follows.
  rig.camera->transform().SetLocalPosition({0, 1.5f, 0});
  ScriptedDriver& driver = Devices::Current().UseDriver<ScriptedDriver>();
  Headset::SetPositionalTracking(false);
  driver.SetHead({0.2f, 1.1f, 0.3f}, 30, 10, 0, {}, {});
  world.Frame(kFrame);
  EXPECT_EQ(rig.camera->transform().LocalPosition(), Vector3(0, 1.5f, 0));
  ExpectSameRotation(rig.camera->transform().LocalRotation(), Quaternion::Euler(10, 30, 0), "rotation follows");
  // The driver still holds the same pose, so switching tracking back on and running one frame is
  // enough to move the camera.
  Headset::SetPositionalTracking(true);
  world.Frame(kFrame);
  EXPECT_EQ(rig.camera->transform().LocalPosition(), Vector3(0.2f, 1.1f, 0.3f));
}

TEST(DevicesTest, GyroscopeSwitchedOffReadsZeroAndNodeQueryReusesItsBuffer) {
  World world;
  ScriptedDriver& driver = Devices::Current().UseDriver<ScriptedDriver>();
  driver.SetHead({}, 0, 0, 0, {0, 0, -9.80665f}, {0, 1, 0});
  world.Frame(kFrame);
  EXPECT_EQ(Gyroscope::UserAcceleration(), Vector3());
  EXPECT_EQ(Gyroscope::RotationRateUnbiased(), Vector3());
  // No frame runs between this and the next reading, so the switch governs reading: the sample
  // taken while it was off shows at once, as -9.80665 / 9.80665 = -1.
  Gyroscope::SetEnabled(true);
  ExpectNear(Gyroscope::UserAcceleration(), {0, 0, -1}, 1e-6f, "one g backward-axis");

  std::vector<XRNodeState> nodes;
  InputTracking::GetNodeStates(nodes);
  // Taken after the first query has sized the list. The same address after a second query shows
  // that no new storage was allocated.
  const XRNodeState* storage = nodes.data();
  world.Frame(kFrame);
  InputTracking::GetNodeStates(nodes);
  EXPECT_EQ(nodes.data(), storage) << "a sized buffer is refilled in place";
  // Fatal on purpose, as the lines below index nodes 2 and 3.
  ASSERT_EQ(nodes.size(), 4u);
  Vector3 unused;
  EXPECT_FALSE(nodes[2].TryGetAcceleration(unused)) << "eye nodes carry only their pose";
  EXPECT_NEAR((nodes[3].position - nodes[2].position).Magnitude(), InputTracking::kEyeDistance, 1e-6f);
}

// Reads the controller the way game code does: a refresh in its physics step and again in its frame.
class ControllerProbe : public Component {
 public:
  std::vector<Vector2> sticks;
  std::vector<int> back;  // bit 0 down, bit 1 up, bit 2 held
  void OnPhysicsStep() override { InputDevices::RefreshController(); }
  // The stick is read after one refresh and the back key after a second. If refreshing worked out
  // the edges anew, the second call would wipe out the down or up bit before it was recorded.
  void OnFrame() override {
    InputDevices::RefreshController();
    sticks.push_back(InputDevices::Thumbstick());
    InputDevices::RefreshController();
    back.push_back((InputDevices::BackKeyDown() ? 1 : 0) | (InputDevices::BackKeyUp() ? 2 : 0) |
                   (InputDevices::BackKey() ? 4 : 0));
  }
};
PECK_COMPONENT(ControllerProbe) {}

TEST(DevicesTest, BackKeyEdgesAndStickHoldForTheWholeFrameWhateverRefreshes) {
  World world;
  // Physics refreshes come on top of the two in OnFrame, so an edge has to outlast several
  // refreshes within one frame.
  world.time().fixedDeltaTime = kFrame / 2;  // two physics steps per frame, each refreshing
  auto* probe = SceneObject::Create("probe")->AddComponent<ControllerProbe>();
  ScriptedDriver& driver = Devices::Current().UseDriver<ScriptedDriver>();
  const bool held[] = {false, true, true, true, false, false, true, false};
  const float stick[] = {0, 0.7f, 0.7f, 0, -0.8f, -0.8f, 0.3f, 0};
  for (std::size_t f = 0; f < std::size(held); ++f) {
    driver.next.back = held[f];
    driver.next.thumbstick = {stick[f], 0};
    world.Frame(kFrame);
  }
  // An edge lasts exactly one frame: the press in frame 2 gives 1 | 4 = 5, holding gives 4, and
  // the release in frame 5 gives 2. The second press lasts a single frame and must still yield
  // both edges.
  const std::vector<int> expectBack = {0, 1 | 4, 4, 4, 2, 0, 1 | 4, 2};
  EXPECT_EQ(probe->back, expectBack);
  ASSERT_EQ(probe->sticks.size(), std::size(stick));
  for (std::size_t f = 0; f < std::size(stick); ++f) EXPECT_EQ(probe->sticks[f].x, stick[f]) << "frame " << f + 1;
}

TEST(DevicesTest, DesktopKeysByNameMouseAndFire) {
  World world;
  std::vector<std::string> errors;
  Debug::SetCapture([&](long, LogLevel level, std::string_view m) {
    if (level == LogLevel::Error) errors.emplace_back(m);
  });
  ScriptedDriver& driver = Devices::Current().UseDriver<ScriptedDriver>();
  ASSERT_TRUE(driver.SetKey("b", true));
  ASSERT_TRUE(driver.SetKey("left", true));
  // An unknown name is reported here by the return value alone; the two errors counted at the end
  // come from the queries for "bee" and "Sideways".
  EXPECT_FALSE(driver.SetKey("bee", true));
  driver.next.mouseDelta = {3, -2};
  driver.next.fire = true;
  world.Frame(kFrame);
  EXPECT_TRUE(InputDevices::GetKeyDown("b"));
  EXPECT_TRUE(InputDevices::GetKey("b"));
  EXPECT_FALSE(InputDevices::GetKeyUp("b"));
  EXPECT_EQ(InputDevices::GetAxis("Horizontal"), -1);
  EXPECT_EQ(InputDevices::GetAxis("Mouse X"), 3);
  EXPECT_EQ(InputDevices::GetAxis("Mouse Y"), -2);
  EXPECT_TRUE(InputDevices::FireDown());

  // Only "b" and fire are released. "left" stays set in the driver's next frame, which the
  // held-key check below depends on.
  driver.SetKey("b", false);
  driver.next.fire = false;
  world.Frame(kFrame);
  EXPECT_FALSE(InputDevices::GetKey("b"));
  EXPECT_TRUE(InputDevices::GetKeyUp("b"));
  EXPECT_FALSE(InputDevices::GetKeyDown("left")) << "still held, not pressed again";
  EXPECT_TRUE(InputDevices::FireUp());

  // Unknown names read as not pressed or zero, and each query logs one error quoting the name.
  EXPECT_FALSE(InputDevices::GetKey("bee"));
  EXPECT_EQ(InputDevices::GetAxis("Sideways"), 0);
  // The capture refers to the local errors list, which is destroyed before world, so it is removed
  // before either goes.
  Debug::SetCapture({});
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("\"bee\""), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("\"Sideways\""), std::string::npos) << errors[1];
}

class RecordingBackend : public ScreenCaptureBackend {
 public:
  // The list belongs to the test, because the backend itself is handed over to ScreenCapture. It
  // must outlive the last Capture call.
  std::vector<std::pair<std::string, int>>* calls;
  explicit RecordingBackend(std::vector<std::pair<std::string, int>>* c) : calls(c) {}
  bool Capture(const std::string& path, int superSize, std::string&) override {
    calls->emplace_back(path, superSize);
    return true;
  }
};

TEST(DevicesTest, HeadlessCaptureReportsNoDisplayAndABackendReceivesTheRequest) {
  World world;
  std::vector<std::string> warnings;
  Debug::SetCapture([&](long, LogLevel level, std::string_view m) {
    if (level == LogLevel::Warning) warnings.emplace_back(m);
  });
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "peck_capture_test";
  // A folder left by an earlier run would make the check that nothing was written fail.
  std::filesystem::remove_all(dir);
  const std::string shot = (dir / "Screenshots" / "shot 0000.png").string();

  EXPECT_FALSE(ScreenCapture::CaptureScreenshot(shot, 2));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("no display"), std::string::npos) << warnings[0];
  EXPECT_FALSE(std::filesystem::exists(dir)) << "nothing is written without a display";

  std::vector<std::pair<std::string, int>> calls;
  ScreenCapture::SetBackend(world, std::make_unique<RecordingBackend>(&calls));
  EXPECT_TRUE(ScreenCapture::CaptureScreenshot(shot, 2));
  // A size factor of 0 is refused before the backend is asked, which is why just one call is
  // recorded.
  EXPECT_FALSE(ScreenCapture::CaptureScreenshot(shot, 0));
  Debug::SetCapture({});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(shot, 2));
  // The recording backend writes nothing, so the folder can only come from ScreenCapture.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Screenshots")) << "missing folders are made for the backend";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace peck

namespace peck {
namespace {

// A service whose hooks make further services on first use, as event delivery reaching game code does
// (a trigger handler that reads Headset::IsWorn() makes the device service).
template <int N>
struct Filler : WorldService {
  // Each N is a separate type, so asking for a new N adds one more service while the world is in
  // the middle of calling hooks.
  explicit Filler(World&) {}
};
struct MakesServices : WorldService {
  World& world;
  explicit MakesServices(World& w) : world(w) {}
  void OnPhysicsStep(float) override { world.Service<Filler<1>>(); }
  // Two fillers are made before the device service, so several services are added within this one
  // hook.
  void OnInput(float) override {
    world.Service<Filler<2>>();
    world.Service<Filler<3>>();
    Headset::IsWorn();
  }
  void OnFrame(float) override { world.Service<Filler<4>>(); }
  void OnEndOfFrame() override { world.Service<Filler<5>>(); }
};

// Devices is not touched before the frames run, since asking for it here would create it too early
// and defeat the test.
TEST(DevicesTest, DeviceServiceMadeFromInsideAnotherServicesHookRunsFromTheNextHookOn) {
  World world;
  world.Service<MakesServices>();
  world.Frame(kFrame);
  world.Frame(kFrame);
  // FindService only looks a service up, where Service would create it and hide a failure.
  ASSERT_NE(world.FindService<Devices>(), nullptr);
  EXPECT_EQ(world.FindService<Devices>()->SampleCount(), 2) << "made in the first input phase, sampled in both";
}

}  // namespace
}  // namespace peck
