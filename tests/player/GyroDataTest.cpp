#include "player/GyroData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/devices/Devices.h"
#include "platform/devices/Gyroscope.h"
#include "platform/devices/ScriptedDriver.h"

namespace peck {
namespace {

// Frames of 1/64 s keep every product with dt exact, so thresholds can be met to the bit.
constexpr float kDt = 1.0f / 64;
constexpr float kRadToDeg = 57.29578f;

// One frame of head motion as the detector should see it: velocity change (m/s, rig axes) and turn (degrees).
struct Motion {
  float dz = 0, dx = 0, dy = 0;
  float yaw = 0, pitch = 0;
};

// A detector on its own object, a head camera and a scripted headset. Each frame's hook calls and log
// lines are recorded as one character per frame: '.' nothing, 'P' Call only, 'H' Call then CallHard.
struct PeckRig {
  World world;
  ScriptedDriver& driver = Devices::Current().UseDriver<ScriptedDriver>();
  SceneObject* cam = nullptr;
  GyroData* gyro = nullptr;
  std::string hooks;  // hook calls of the current frame
  std::vector<std::string> logs;

  explicit PeckRig(void (*configure)(GyroData&) = nullptr) {
    Debug::SetCapture([this](long, LogLevel, std::string_view m) { logs.emplace_back(m); });
    SceneObject* rig = SceneObject::Create("Rig");
    cam = SceneObject::Create("Head", rig);
    world.BeginConstruction();
    SceneObject* detector = SceneObject::Create("Gyro");
    gyro = detector->AddComponent<GyroData>();
    gyro->cam = cam;
    gyro->isHMDBypass = true;
    gyro->zTreshold = 0.5f;
    gyro->zTresholdHard = 1.0f;
    gyro->zeroTreshold = 0.125f;
    gyro->xTresholds = 0.25f;
    gyro->yTreshold = 0.25f;
    if (configure) configure(*gyro);
    gyro->Call.AddListener([this] { hooks += 'P'; });
    gyro->CallHard.AddListener([this] { hooks += 'H'; });
    world.EndConstruction();
  }
  ~PeckRig() { Debug::SetCapture({}); }

  // Drives the headset so that a headset source with the camera unturned reads `m`.
  void Drive(const Motion& m) {
    driver.next.head.acceleration = Vector3(m.dx, m.dy, -m.dz) / kDt;
    driver.next.head.angularVelocity = Vector3(m.pitch, m.yaw, 0) / (kRadToDeg * kDt);
  }
  // Runs the frames and returns one character per frame.
  std::string Run(const std::vector<Motion>& frames) {
    std::string out;
    for (const Motion& m : frames) {
      Drive(m);
      hooks.clear();
      world.Frame(kDt);
      out += hooks.empty() ? std::string(".") : hooks == "P" ? std::string("P") : hooks == "PH" ? "H" : "?" + hooks;
    }
    return out;
  }
};

constexpr Motion kStill{};
constexpr Motion Forward(float dz) { return {dz}; }

struct PeckCase {
  const char* name;
  std::vector<Motion> frames;
  const char* expected;
};

TEST(GyroDataPeckTest, DecidesPecksFromTwoGatedFramesWithStrictThresholds) {
  const std::vector<PeckCase> cases = {
      {"first frame cannot fire", {Forward(0.75f), Forward(0.0f), Forward(0.75f)}, "..P"},
      {"above zTreshold fires", {kStill, Forward(0.75f)}, ".P"},
      {"exactly zTreshold does not fire", {kStill, Forward(0.5f)}, ".."},
      {"exactly zTresholdHard is a plain peck", {kStill, Forward(1.0f)}, ".P"},
      {"above zTresholdHard is a hard peck", {kStill, Forward(1.5f)}, ".H"},
      {"held forward fires once", {kStill, Forward(0.75f), Forward(0.75f), Forward(0.75f), Forward(0.75f)}, ".P..."},
      {"re-arms below zeroTreshold only",
       {kStill, Forward(0.75f), Forward(0.125f), Forward(0.75f), Forward(0.0625f), Forward(0.75f)},
       ".P...P"},
      {"yaw in the thrust frame blocks it and the next", {kStill, {0.75f, 0, 0, 1.5f}, Forward(0.75f), Forward(0.75f)}, "...P"},
      {"pitch blocks likewise", {kStill, {0.75f, 0, 0, 0, -1.5f}, Forward(0.75f), Forward(0.75f)}, "...P"},
      {"small turns pass the gate", {kStill, {0.75f, 0, 0, 0.5f, 0.5f}}, ".P"},
      {"a turned frame does not re-arm",
       {kStill, Forward(0.75f), {0, 0, 0, 2}, Forward(0.75f), Forward(0.75f), kStill, Forward(0.75f)},
       ".P....P"},
      {"sideways at the bound fails", {kStill, {0.75f, 0.25f}, {0.75f, -0.24f}}, "..P"},
      {"vertical at the bound fails", {kStill, {0.75f, 0, -0.25f}, {0.75f, 0, 0.24f}}, "..P"},
      {"backward never fires", {kStill, Forward(-2.0f), Forward(-2.0f)}, "..."},
  };
  for (const PeckCase& c : cases) {
    PeckRig rig;
    EXPECT_EQ(rig.Run(c.frames), c.expected) << c.name;
  }
}

TEST(GyroDataPeckTest, HardPeckCallsBothHooksInOrderAndLogsOnlyTheHardLine) {
  PeckRig rig;
  rig.Run({kStill, Forward(1.5f)});
  EXPECT_EQ(rig.hooks, "PH");
  EXPECT_EQ(rig.logs, std::vector<std::string>{"CALL HARD!!!"});
  rig.logs.clear();
  rig.Run({Forward(0.0f), Forward(0.75f)});
  EXPECT_EQ(rig.logs, std::vector<std::string>{"CALL PECK!!!"});
}

TEST(GyroDataPeckTest, StoresTheSampleOnItsObject) {
  PeckRig rig;
  rig.Run({{0.75f, 0.125f, -0.0625f, 0.5f, 0.25f}});
  const Transform& t = rig.gyro->transform();
  EXPECT_FLOAT_EQ(t.Position().z, 0.75f);
  EXPECT_FLOAT_EQ(t.Position().x, 0.125f);
  EXPECT_FLOAT_EQ(t.Position().y, -0.0625f);
  EXPECT_NEAR(Mathf::DeltaAngle(t.EulerAngles().y, 0.5f), 0, 1e-3);
  EXPECT_NEAR(Mathf::DeltaAngle(t.EulerAngles().x, 0.25f), 0, 1e-3);
}

TEST(GyroDataPeckTest, HeadsetSamplesTurnWithTheHeadCamera) {
  // A thrust along the head's own forward axis while the head looks 90 degrees to the right reads as
  // a sideways change in the rig's axes, so it is no peck.
  PeckRig rig;
  rig.cam->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(rig.Run({kStill, Forward(0.75f), Forward(0.75f)}), "...");
  EXPECT_NEAR(rig.gyro->transform().Position().x, 0.75f, 1e-5);
}

TEST(GyroDataPeckTest, SlowedTimeShrinksTheSample) {
  PeckRig rig;
  Time::SetTimeScale(0.5f);
  EXPECT_EQ(rig.Run({kStill, Forward(0.75f)}), "..");  // reads 0.375 m/s
  EXPECT_EQ(rig.Run({kStill, Forward(1.5f)}), ".P");   // reads 0.75 m/s: no longer hard
}

// Which source feeds the detector. Two scenes tell the sources apart: (A) the head turns steadily while
// it thrusts (only the XR node's angular value, an acceleration, stays still); (B) the head camera looks
// 90 degrees to the side while the device thrusts along its own forward axis (only the gyroscope source
// is not turned by the camera).
TEST(GyroDataSourceTest, FlagsChooseTheSourceInPriorityOrder) {
  struct Case {
    bool bypass, xr, manager;
    const char* turning;  // scene A
    const char* turnedCam;  // scene B
  };
  const Case cases[] = {
      {true, false, false, "......", "......"}, {true, true, true, "......", "......"},
      {false, true, false, "....P.", "......"}, {false, true, true, "....P.", "......"},
      {false, false, true, "......", "......"}, {false, false, false, "......", "...P.."},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("bypass ") + (c.bypass ? "1" : "0") + " xr " + (c.xr ? "1" : "0") +
                             " manager " + (c.manager ? "1" : "0");
    auto flags = [&](GyroData& g) {
      g.isHMDBypass = c.bypass;
      g.isXR = c.xr;
      g.isHMDManager = c.manager;
    };
    {
      PeckRig rig;
      flags(*rig.gyro);
      rig.world.Frame(kDt);  // settle: the steady turn's first frame shows as angular acceleration
      const Motion turnThrust{0.75f, 0, 0, 3};
      const Motion turn{0, 0, 0, 3};
      EXPECT_EQ(rig.Run({turn, turn, turn, turn, turnThrust, turnThrust}), c.turning) << name << " (turning)";
    }
    {
      PeckRig rig;
      flags(*rig.gyro);
      rig.cam->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
      // Held thrust: the gyroscope's filter needs a few frames to pass 0.5 m/s.
      EXPECT_EQ(rig.Run({kStill, Forward(1), Forward(1), Forward(1), Forward(1), Forward(1)}), c.turnedCam)
          << name << " (turned camera)";
    }
  }
}

TEST(GyroDataSourceTest, TheSharedDisplaySourceDeliversTheForwardValue) {
  PeckRig rig([](GyroData& g) {
    g.isHMDBypass = false;
    g.isHMDManager = true;
  });
  EXPECT_EQ(rig.Run({kStill, kStill, Forward(0.75f), kStill, Forward(1.5f)}), "..P.H");
  EXPECT_NEAR(rig.gyro->transform().Position().z, 1.5f, 1e-5) << "the sample of the last frame";
}

TEST(GyroDataSourceTest, GyroscopeSourceFiltersTheProductWithDt) {
  PeckRig rig([](GyroData& g) { g.isHMDBypass = false; });
  // The device gyroscope reports the same head acceleration in units of g.
  rig.Run({Forward(1)});
  const GyroData::IIRFilter fresh(60, 6);
  EXPECT_NEAR(rig.gyro->transform().Position().z, fresh.a0 * 1.0f, 1e-5);
  EXPECT_NEAR(rig.gyro->accLowPassZ.x1, 1.0f, 1e-5);
}

TEST(GyroDataLifecycleTest, ActivationSwitchesTheGyroscopeOnAndResetsTheFiltersOfTheGyroscopeSourceOnly) {
  PeckRig rig([](GyroData& g) { g.isHMDBypass = false; });
  EXPECT_TRUE(Gyroscope::Enabled());
  rig.Run({Forward(1), Forward(1)});
  // The own display object is refreshed whatever the source.
  EXPECT_NEAR(rig.gyro->GetAcceleration().z, -1 / kDt, 1e-3);
  ASSERT_NE(rig.gyro->accLowPassZ.y1, 0);
  SceneObject& detector = rig.gyro->sceneObject();
  rig.gyro->isXR = true;  // a headset source keeps whatever the filters hold
  detector.SetActive(false);
  detector.SetActive(true);
  EXPECT_NE(rig.gyro->accLowPassZ.y1, 0);
  rig.gyro->isXR = false;
  Gyroscope::SetEnabled(false);
  detector.SetActive(false);
  detector.SetActive(true);
  EXPECT_TRUE(Gyroscope::Enabled());
  for (const GyroData::IIRFilter* f : {&rig.gyro->accLowPassX, &rig.gyro->accLowPassY, &rig.gyro->accLowPassZ}) {
    EXPECT_EQ(f->x1, 0);
    EXPECT_EQ(f->y1, 0);
    EXPECT_NEAR(f->a0, GyroData::IIRFilter(60, 6).a0, 1e-7);
  }
}

TEST(GyroDataLifecycleTest, OneLiveDetectorPersistsAndALaterCopyNeverFires) {
  PeckRig rig;
  EXPECT_EQ(GyroData::Instance(), rig.gyro);
  EXPECT_TRUE(rig.gyro->sceneObject().IsPersistent());
  ASSERT_NE(rig.gyro->display, nullptr);
  SceneObject* second = SceneObject::Create("Gyro2");
  GyroData* copy = second->AddComponent<GyroData>();
  copy->isHMDBypass = true;
  copy->zTreshold = 0.5f;
  copy->xTresholds = copy->yTreshold = 1;
  copy->angle = true;
  int copyPecks = 0;
  copy->Call.AddListener([&] { ++copyPecks; });
  EXPECT_EQ(rig.Run({Forward(0.75f)}), ".");
  EXPECT_EQ(copyPecks, 0);
  EXPECT_EQ(GyroData::Instance(), rig.gyro);
  EXPECT_EQ(rig.world.Find("Gyro2"), nullptr);
}

}  // namespace
}  // namespace peck
