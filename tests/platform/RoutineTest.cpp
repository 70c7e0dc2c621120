// Routine semantics: first step inside the start call, each wait kind, and the rules that stop routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/World.h"

namespace peck {
namespace {

// Supplies one small routine body for each behaviour under test. Each writes to the log after its
// wait, so the log shows how far the body got and in which order bodies resumed.
class Runner : public Component {
 public:
  std::vector<std::string> log;
  // Held by the component, so Scaled awaits a named object while Real awaits a temporary.
  WaitSeconds half{0.5f};

  Task Frames() {
    log.push_back("step0");
    co_await NextFrame{};
    log.push_back("step1");
    co_await NextFrame{};
    log.push_back("step2");
  }
  Task Scaled() {
    co_await half;
    log.push_back("scaled");
  }
  Task Real() {
    co_await WaitRealSeconds{0.5f};
    log.push_back("real");
  }
  Task Physics() {
    co_await NextPhysicsStep{};
    log.push_back("physics");
  }
  Task Inner() {
    co_await NextFrame{};
    log.push_back("inner");
  }
  // Inner runs to its first wait inside StartRoutine, then this body waits until Inner has
  // finished.
  Task Outer() {
    co_await StartRoutine(Inner());
    log.push_back("outer");
  }
  // Has no end of its own, so if it stops running, something outside stopped it.
  Task Forever() {
    for (;;) {
      co_await NextFrame{};
      log.push_back("tick");
    }
  }
  // Keeps its own value across a wait, in its frame, and adds it up after the wait.
  Task Holds(int value, long& sum) {
    const int kept = value;
    co_await NextFrame{};
    sum += kept;
  }
  // The stop comes while this body is on the stack, so it runs on to the next co_await and is not
  // resumed from there.
  Task StopsItself() {
    log.push_back("before");
    StopAllRoutines();
    co_await NextFrame{};
    log.push_back("never");
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  // Must stay above runner: members are built in order of declaration, and creating a scene object
  // needs a world.
  World world;
  Runner* runner = SceneObject::Create("runner")->AddComponent<Runner>();
  using Log = std::vector<std::string>;
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartCallAndEachFrameResumesOnce) {
  Routine r = runner->StartRoutine(runner->Frames());
  EXPECT_EQ(runner->log, Log{"step0"});
  EXPECT_TRUE(r.IsRunning());
  world.Frame(0.1f);
  EXPECT_EQ(runner->log, (Log{"step0", "step1"}));
  world.Frame(0.1f);
  EXPECT_EQ(runner->log, (Log{"step0", "step1", "step2"}));
  EXPECT_FALSE(r.IsRunning());
}

// Counts the 0.1 s frames a 0.5 s wait takes. At scale 1 that is 5 frames. At scale 0.5 a frame
// adds 0.05 s of scaled time, so it takes 10. At scale 0 scaled time stands still, and the loop
// gives up after 20 frames and reports -1.
TEST_F(RoutineTest, WaitKindsAgainstTimeScale) {
  struct Case {
    const char* name;
    Task (Runner::*body)();
    float timeScale;
    int framesUntilDone;  // frames of 0.1 s; -1: not within 20 frames
  };
  const Case cases[] = {
      {"scaled", &Runner::Scaled, 1.0f, 5},
      {"scaled", &Runner::Scaled, 0.5f, 10},
      {"scaled", &Runner::Scaled, 0.0f, -1},  // scaled waits stop at time scale 0
      {"real", &Runner::Real, 0.0f, 5},       // real-time waits go on
      {"physics", &Runner::Physics, 1.0f, 1},
      {"physics", &Runner::Physics, 0.0f, -1},  // no physics steps at time scale 0
  };
  for (const Case& c : cases) {
    // A world for each case, so time and time scale start afresh.
    World w;
    auto* r = SceneObject::Create("r")->AddComponent<Runner>();
    Time::SetTimeScale(c.timeScale);
    // Calling through the member pointer makes the Task, and StartRoutine then runs it to its
    // first wait.
    r->StartRoutine((r->*c.body)());
    int frames = 0;
    while (r->log.empty() && frames < 20) {
      w.Frame(0.1f);
      ++frames;
    }
    EXPECT_EQ(r->log.empty() ? -1 : frames, c.framesUntilDone) << c.name << " at time scale " << c.timeScale;
  }
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
  runner->StartRoutine(runner->Outer());
  EXPECT_TRUE(runner->log.empty());
  // One frame is enough for both: Inner ends and Outer goes on in the same frame, not one frame
  // later.
  world.Frame(0.1f);
  EXPECT_EQ(runner->log, (Log{"inner", "outer"}));
}

TEST_F(RoutineTest, StopRules) {
  struct Case {
    const char* name;
    void (*stop)(Runner&, Routine&);
    bool keepsRunning;
  };
  const Case cases[] = {
      {"stop by handle", [](Runner& r, Routine& h) { r.StopRoutine(h); }, false},
      {"stop all", [](Runner& r, Routine&) { r.StopAllRoutines(); }, false},
      {"object deactivated", [](Runner& r, Routine&) { r.sceneObject().SetActive(false); }, false},
      {"parent deactivated",
       [](Runner& r, Routine&) {
         SceneObject* parent = SceneObject::Create("parent");
         r.transform().SetParent(&parent->transform());
         parent->SetActive(false);
       },
       false},
      {"object destroyed",
       [](Runner& r, Routine&) {
         SceneObject::Destroy(&r.sceneObject());
         // Destruction waits for the end of the frame, so a frame has to pass before the handle
         // can read as stopped.
         World::Current().Frame(0.1f);
       },
       false},
      {"component disabled", [](Runner& r, Routine&) { r.SetEnabled(false); }, true},
  };
  for (const Case& c : cases) {
    World w;
    auto* r = SceneObject::Create("r")->AddComponent<Runner>();
    Routine h = r->StartRoutine(r->Forever());
    // The stop goes through h and the check through this copy, so copies of a handle must agree on
    // whether the routine runs.
    Routine copy = h;
    c.stop(*r, h);
    EXPECT_EQ(copy.IsRunning(), c.keepsRunning) << c.name;
  }
}

// Disabling a component ends its per-frame calls but not its routines, so two frames still give
// two ticks.
TEST_F(RoutineTest, DisabledComponentRoutinesKeepTicking) {
  runner->StartRoutine(runner->Forever());
  runner->SetEnabled(false);
  world.Frame(0.1f);
  world.Frame(0.1f);
  EXPECT_EQ(runner->log, (Log{"tick", "tick"}));
}

TEST_F(RoutineTest, ARoutineThatStopsItselfEndsAtItsNextWait) {
  Routine r = runner->StartRoutine(runner->StopsItself());
  EXPECT_FALSE(r.IsRunning());
  world.Frame(0.1f);
  EXPECT_EQ(runner->log, Log{"before"});
}

// The body must not even reach its first step, and the returned handle reads as not running.
TEST_F(RoutineTest, InactiveObjectsStartNoRoutines) {
  runner->sceneObject().SetActive(false);
  Routine r = runner->StartRoutine(runner->Frames());
  EXPECT_FALSE(r.IsRunning());
  EXPECT_TRUE(runner->log.empty());
}

// Far more routines at once than the frame pool holds at first, started and ended in two waves: every frame
// is its own (no two routines share storage) and frames given back are handed out again.
TEST_F(RoutineTest, ThousandsAtOnceEachKeepTheirOwnFrame) {
  constexpr int kCount = 5000;
  for (int wave = 0; wave < 2; ++wave) {
    // The routines hold a reference to this across their wait, so it has to outlive the frame that
    // resumes them.
    long sum = 0;
    std::vector<Routine> started;
    for (int i = 1; i <= kCount; ++i) started.push_back(runner->StartRoutine(runner->Holds(i, sum)));
    EXPECT_EQ(sum, 0);
    world.Frame(0.1f);
    // Adding 1 to 5000 gives 12502500. If two routines shared storage, one value would overwrite
    // another and the sum would almost surely differ.
    EXPECT_EQ(sum, static_cast<long>(kCount) * (kCount + 1) / 2) << "wave " << wave;
    // Every routine of this wave has ended, so the second wave can be served from frames given
    // back by the first.
    for (const Routine& r : started) EXPECT_FALSE(r.IsRunning());
  }
}

}  // namespace
}  // namespace peck
