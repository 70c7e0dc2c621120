/*
 * Runs the scaling routines on a world stepped by hand and reads the object's scale and active
 * flag between frames. Scaling over a duration or along a curve writes its first value in the
 * starting call, then one value per frame, then an exact end value. The routines run on the shared
 * instance, so they go on while the scaled object is off and end quietly when it is destroyed.
 * Creating the component switches the global log output off, so the fixture saves and restores
 * that setting.
 */
#include "common/GenericScripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/assets/ValueCurve.h"

namespace peck {
namespace {

// Frames of 1/8 s: every time step and curve time below is exact in binary.
constexpr float kDt = 0.125f;

class GenericScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The setting is read before the component is added, because adding it switches the output
    // off. The capture still receives lines after that, which the tests on logged errors rely on.
    wasEnabled = Debug::Enabled();
    Debug::SetCapture([this](long, LogLevel level, std::string_view message) {
      logged.push_back(std::string(LogLevelName(level)) + ": " + std::string(message));
    });
    holder = SceneObject::Create("GenericScripts");
    scripts = holder->AddComponent<GenericScripts>();
    target = SceneObject::Create("Target");
  }
  void TearDown() override {
    Debug::SetCapture({});
    Debug::SetEnabled(wasEnabled);
  }

  // The uniform scale of `o`; fails the test when the axes differ.
  static float Scale(SceneObject* o) {
    const Vector3 s = o->transform().LocalScale();
    EXPECT_EQ(s.x, s.y);
    EXPECT_EQ(s.x, s.z);
    return s.x;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }

  World world;
  bool wasEnabled = true;
  std::vector<std::string> logged;
  SceneObject* holder = nullptr;
  GenericScripts* scripts = nullptr;
  SceneObject* target = nullptr;
};

// The first instance is live as soon as it is added. A later copy is removed by the next frame,
// but has already switched the output off by then.
TEST_F(GenericScriptsTest, FirstInstancePersistsLaterCopiesGoAndLoggingIsSwitchedOff) {
  EXPECT_EQ(GenericScripts::Instance(), scripts);
  EXPECT_TRUE(holder->IsPersistent());
  EXPECT_FALSE(Debug::Enabled());

  Debug::SetEnabled(true);
  SceneObject* copy = SceneObject::Create("GenericScripts");
  copy->AddComponent<GenericScripts>();
  EXPECT_FALSE(Debug::Enabled()) << "a later copy switches the log output off too";
  Ref<SceneObject> copyRef(copy);
  Frames(1);
  EXPECT_FALSE(copyRef);
  EXPECT_EQ(GenericScripts::Instance(), scripts);
}

// The run of 0.5 s is four frames. Growing to 2 gives 0 at the start, 1 after two frames (0.25 s)
// and 2 after four. The fifth frame is the first past the end: there the routine finishes and,
// when shrinking, switches the object off.
TEST_F(GenericScriptsTest, ScaleToGrowsAndShrinksLinearlyOverScaledTime) {
  struct Case {
    bool isGrowing;
    float first, middle, last;
    bool activeAtEnd;
  };
  for (const Case& c : {Case{true, 0, 1, 2, true}, Case{false, 2, 1, 0, false}}) {
    SceneObject* o = SceneObject::Create("Scaled");
    scripts->ScaleTo(o, 0.5f, 2, c.isGrowing);
    EXPECT_EQ(Scale(o), c.first) << "the first value is written in the frame the scaling starts";
    Frames(2);
    EXPECT_EQ(Scale(o), c.middle);
    Frames(2);
    EXPECT_EQ(Scale(o), c.last) << "t = time is still inside the run";
    EXPECT_TRUE(o->ActiveSelf());
    Frames(1);
    EXPECT_EQ(Scale(o), c.last);
    EXPECT_EQ(o->ActiveSelf(), c.activeAtEnd);
  }
  EXPECT_TRUE(logged.empty());
}

TEST_F(GenericScriptsTest, ScaleToFollowsTheTimeScaleAndRunsOnWhileTheObjectIsOff) {
  target->SetActive(false);
  scripts->ScaleTo(target, 1, 1, true);  // never switches the object on
  Frames(2);
  EXPECT_EQ(Scale(target), 0.25f);
  Time::SetTimeScale(0);
  Frames(3);
  EXPECT_EQ(Scale(target), 0.25f) << "frozen time stops the scaling";
  Time::SetTimeScale(1);
  // Two frames ran before the freeze, so these seven make nine: eight to reach 1 s and one more to
  // finish.
  Frames(7);
  EXPECT_EQ(Scale(target), 1);
  EXPECT_FALSE(target->ActiveSelf());
}

// With no duration the time range is 0 to 0, so the mapping logs its error and gives 0 in the
// first frame. The closing write still sets the full scale of 3 one frame later.
TEST_F(GenericScriptsTest, ScaleToOverNoTimeWritesZeroThenTheFinalScale) {
  scripts->ScaleTo(target, 0, 3, true);
  EXPECT_EQ(Scale(target), 0);
  EXPECT_EQ(logged, (std::vector<std::string>{"error: REMAP IS DIVIDING BY 0"}));
  Frames(1);
  EXPECT_EQ(Scale(target), 3);
}

// The three routines last 1 s, or eight frames. The target goes after the first, and ten more
// frames carry them past their end, so the closing writes must cope with a missing object too.
TEST_F(GenericScriptsTest, ScalingOfADestroyedObjectEndsQuietly) {
  ValueCurve curve = ValueCurve::Linear(0, 0, 1, 1);
  scripts->ScaleTo(target, 1, 1, false);
  scripts->ScaleCurve(target, curve, true, true);
  scripts->ScaleCurve(target, curve, false, true);
  Frames(1);
  SceneObject::Destroy(target);
  Frames(10);
  EXPECT_TRUE(logged.empty());
}

// The curve rises by 1.6 per second. Three frames are 0.375 s: forwards that gives 0.6, backwards
// it reads the curve at 0.5 - 0.375 = 0.125 s and gives 0.2. The fourth frame writes exactly 1 or
// 0, whatever the curve's own end is.
TEST_F(GenericScriptsTest, CurveScalingPlaysForwardsToOneAndBackwardsToZero) {
  // Ends at 0.8: a forward play still ends at scale 1.
  const ValueCurve curve = ValueCurve::Linear(0, 0, 0.5f, 0.8f);
  struct Case {
    bool straight, activation, startsActive;
    float first, afterThree, last;
    bool activeDuring, activeAtEnd;
  };
  const Case cases[] = {
      {true, true, false, 0, 0.6f, 1, true, true},       // popped in: switched on first
      {true, false, false, 0, 0.6f, 1, false, false},    // active flag left alone
      {false, true, true, 0.8f, 0.2f, 0, true, false},   // popped out: switched off at the end
      {false, false, true, 0.8f, 0.2f, 0, true, true},
  };
  for (const Case& c : cases) {
    SceneObject* o = SceneObject::Create("Popped");
    o->SetActive(c.startsActive);
    scripts->ScaleCurve(o, curve, c.straight, c.activation);
    EXPECT_FLOAT_EQ(Scale(o), c.first) << "straight " << c.straight << " activation " << c.activation;
    EXPECT_EQ(o->ActiveSelf(), c.activeDuring);
    Frames(3);
    EXPECT_FLOAT_EQ(Scale(o), c.afterThree) << "straight " << c.straight << " activation " << c.activation;
    Frames(1);
    EXPECT_EQ(Scale(o), c.last) << "straight " << c.straight << " activation " << c.activation;
    EXPECT_EQ(o->ActiveSelf(), c.activeAtEnd);
  }
}

// There is no time to play through, so scale 0 and the switch-off come within the call, before any
// frame.
TEST_F(GenericScriptsTest, BackwardPlayOfAZeroLengthCurveEndsAtOnce) {
  scripts->ScaleCurve(target, ValueCurve::Linear(0, 0.5f, 0, 0.5f), false, true);
  EXPECT_EQ(Scale(target), 0);
  EXPECT_FALSE(target->ActiveSelf());
}

// The routine is handed to the instance to run, so that object alone decides how long it lives.
// Four frames are half of the curve's 1 s, hence 0.5.
TEST_F(GenericScriptsTest, CurveRoutineStartedOnTheInstanceIsOwnedByIt) {
  SceneObject* caller = SceneObject::Create("Caller");
  GenericScripts::Instance()->StartRoutine(
      GenericScripts::ScaleCurveRoutine(target, ValueCurve::Linear(0, 0, 1, 1), true, false));
  caller->SetActive(false);
  target->SetActive(false);  // neither the caller nor the scaled object stops it
  Frames(4);
  EXPECT_EQ(Scale(target), 0.5f);
  Frames(4);
  EXPECT_EQ(Scale(target), 1);
}

}  // namespace
}  // namespace peck
