// Animator: trigger parameters, transitions on conditions, states that end, and controllers from files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Assets.h"

namespace peck {
namespace {

using Type = AnimatorControllerParameterType;
using Mode = AnimatorConditionMode;

// Idle, a scratch that returns to Idle after 1 s, two hit variants chosen by "hitCase", and a sit that
// is left by the bool "fly".
AnimatorController PigeonLike() {
  AnimatorController c;
  c.AddParameter("idle", Type::Trigger);
  c.AddParameter("scritch", Type::Trigger);
  c.AddParameter("hit", Type::Trigger);
  c.AddParameter("sit", Type::Trigger);
  // Parameters are listed in the order they are added, so this one has index 4, which a test below
  // reads.
  c.AddParameter("hitCase", Type::Int);
  c.AddParameter("fly", Type::Bool);
  // The first state added is where the animator starts. States without a length stay until a
  // transition leaves them.
  c.AddState("Idle");
  c.AddState("Scritch", 1.0f, "Idle");
  c.AddState("Hit0");
  c.AddState("Hit1");
  c.AddState("Sit");
  c.AddState("Fly");
  // An empty source name ties the transition to no single state, unlike the ones from "Idle" and
  // "Sit" below.
  c.AddTransition("", "Scritch", {c.When("scritch")});
  c.AddTransition("", "Hit0", {c.When("hit"), c.When("hitCase", Mode::Equals, 0)});
  // All conditions of a transition must hold together. Equals 0 and Greater 0 leave negative
  // values uncovered, so "hit" with hitCase -1 fires neither of the two.
  c.AddTransition("", "Hit1", {c.When("hit"), c.When("hitCase", Mode::Greater, 0)});
  c.AddTransition("Idle", "Sit", {c.When("sit")});
  c.AddTransition("Sit", "Fly", {c.When("fly")});
  c.AddTransition("", "Idle", {c.When("idle")});
  return c;
}

// GoogleTest builds a new fixture for each test, so no state, trigger or parameter value carries
// over from one test to the next.
struct AnimatorFixture : ::testing::Test {
  World world;
  AnimatorController controller = PigeonLike();
  Animator* anim = nullptr;
  static constexpr float kFrame = 0.125f;  // exact in binary, so state lengths end on a known frame

  void SetUp() override {
    anim = SceneObject::Create("pigeon")->AddComponent<Animator>();
    anim->controller = &controller;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
};

TEST_F(AnimatorFixture, TriggersAreSetAndResetAndListedWithTheirKinds) {
  // No frame runs in this test, so no transition can consume a trigger, and the flags show just
  // what the set and reset calls left.
  anim->SetTrigger("scritch");
  anim->SetTrigger("idle");
  EXPECT_TRUE(anim->IsTriggerSet("scritch"));
  anim->ResetTrigger("scritch");
  EXPECT_FALSE(anim->IsTriggerSet("scritch"));
  EXPECT_TRUE(anim->IsTriggerSet("idle"));

  // The way the game's AI sets a trigger: reset every trigger of the list, then set one.
  for (const auto& p : anim->parameters())
    if (p.type == Type::Trigger) anim->ResetTrigger(p.name);
  anim->SetTrigger("sit");
  int pending = 0;
  for (const auto& p : anim->parameters())
    if (p.type == Type::Trigger && anim->IsTriggerSet(p.name)) ++pending;
  // "idle" was still set from above, so a count of 1 also proves that the loop cleared it.
  EXPECT_EQ(pending, 1);
  EXPECT_EQ(anim->parameters().size(), 6u);
  EXPECT_EQ(anim->parameters()[4].name, "hitCase");
  EXPECT_EQ(anim->parameters()[4].type, Type::Int);
}

TEST_F(AnimatorFixture, AStateEnteredByATriggerReturnsToItsExitStateAfterItsLength) {
  Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
  anim->SetTrigger("scritch");
  Frames(1);  // the transition fires and 1/8 s passes in Scritch
  EXPECT_TRUE(anim->IsInState("Scritch"));
  EXPECT_FALSE(anim->IsTriggerSet("scritch")) << "the transition consumes its trigger";
  // Seven frames in Scritch make 7 × 0.125 = 0.875 s, just short of its length of 1 s. The eighth
  // reaches 1 s and takes the exit to Idle.
  Frames(6);
  EXPECT_TRUE(anim->IsInState("Scritch"));
  EXPECT_FLOAT_EQ(anim->CurrentStateTime(), 0.875f);
  Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
  // 2.5 s is longer than the whole scratch, so a trigger left set would have had time to fire
  // again.
  Frames(20);
  EXPECT_EQ(anim->CurrentStateName(), "Idle") << "without its trigger the state is not entered again";
}

TEST_F(AnimatorFixture, SpeedScalesTheStateLength) {
  anim->speed = 2;
  anim->SetTrigger("scritch");
  // 3 × 0.125 × 2 = 0.75 s of state time, still below 1 s.
  Frames(3);
  EXPECT_TRUE(anim->IsInState("Scritch"));
  Frames(1);  // 4 frames × 1/8 s × 2 = 1 s
  EXPECT_TRUE(anim->IsInState("Idle"));
}

TEST_F(AnimatorFixture, ConditionsChooseTheTransition) {
  struct Case {
    const char* name;
    int hitCase;
    const char* expected;
  };
  for (const Case& c : {Case{"hit case 0", 0, "Hit0"}, Case{"hit case 1", 1, "Hit1"}, Case{"negative case", -1, "Idle"}}) {
    SCOPED_TRACE(c.name);
    // Hit0 and Hit1 have neither a length nor an exit, so the animator would stay in the previous
    // case's state without this.
    anim->Play("Idle");
    for (const auto& p : anim->parameters())
      if (p.type == Type::Trigger) anim->ResetTrigger(p.name);
    // The number is set before the frame runs, because the trigger and the number are tested
    // together when transitions are evaluated.
    anim->SetInteger("hitCase", c.hitCase);
    anim->SetTrigger("hit");
    Frames(1);
    EXPECT_EQ(anim->CurrentStateName(), c.expected);
    EXPECT_EQ(anim->IsTriggerSet("hit"), std::string(c.expected) == "Idle")
        << "a trigger no transition used stays set";
  }
}

TEST_F(AnimatorFixture, TransitionsFromAStateWaitForThatState) {
  anim->SetBool("fly", true);
  Frames(2);
  EXPECT_TRUE(anim->IsInState("Idle")) << "Sit -> Fly does not fire from Idle";
  anim->SetTrigger("sit");
  // "fly" is already true, yet the animator stops in Sit for this frame: one transition is taken
  // per frame, and Sit -> Fly follows on the next.
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Sit"));
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Fly"));
  EXPECT_TRUE(anim->GetBool("fly")) << "bools are not consumed";
}

TEST_F(AnimatorFixture, UnknownParametersWarnAndChangeNothing) {
  std::vector<std::string> warnings;
  // The capture holds a reference to the local `warnings`, so it has to be removed before the test
  // returns.
  Debug::SetCapture([&](long, LogLevel level, std::string_view m) {
    if (level == LogLevel::Warning) warnings.emplace_back(m);
  });
  anim->SetTrigger("jump");
  anim->SetInteger("fly", 3);  // a bool set as an int
  // Removed before the frame runs, so the count covers the two calls above and nothing logged by
  // the update.
  Debug::SetCapture({});
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Idle"));
  // An assertion that ends the test here, since the next line reads the first element.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("'jump' does not exist"), std::string::npos);
}

TEST_F(AnimatorFixture, SwitchingOffRewindsStateAndParameters) {
  anim->SetInteger("hitCase", 1);
  anim->SetTrigger("hit");
  Frames(1);
  ASSERT_TRUE(anim->IsInState("Hit1"));
  // Off and on again with no frame between, so the rewind can't depend on an update. The number
  // returns to 0, the value it had before it was set.
  anim->sceneObject().SetActive(false);
  anim->sceneObject().SetActive(true);
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_EQ(anim->GetInteger("hitCase"), 0);
}

// ---- Controllers and clips from asset files ----

struct AnimationAssetFiles : ::testing::Test {
  World world;
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "peck_animation_assets";
  void SetUp() override {
    // The directory is left in place after a test, and this call accepts one that already exists.
    std::filesystem::create_directories(dir);
    // The library is shared by the whole process, so it is emptied before and after each test to
    // keep assets from leaking between them.
    AssetLibrary::Get().Clear();
  }
  void TearDown() override { AssetLibrary::Get().Clear(); }
  std::string Write(const std::string& name, const std::string& text) {
    const auto path = dir / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to the loader.
    std::ofstream(path) << text;
    return path.string();
  }
};

TEST_F(AnimationAssetFiles, AControllerFileRunsWithClipLengths) {
  // The controller names the clip "yawn" before the file defines it, so references have to resolve
  // whatever the order. Yawning states no length and takes the clip's 0.5 s.
  const std::string file = Write("pigeon.yaml", R"(
AnimatorController:
  pigeon:
    parameters: [{name: yawn, type: trigger}, {name: mood, type: int, default: 2}]
    defaultState: Sit
    states:
      - {name: Sit}
      - {name: Yawning, clip: yawn, exit: Sit}
    transitions:
      - {from: Sit, to: Yawning, when: [yawn, {parameter: mood, less: 3}]}
AnimationClip:
  yawn: {length: 0.5}
)");
  std::string error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFiles({file}, error)) << error;
  auto* anim = SceneObject::Create("pigeon")->AddComponent<Animator>();
  anim->controller = AssetLibrary::Get().Find<AnimatorController>("pigeon");
  // Nothing has set "mood", so 2 is the default from the file. It also meets the condition `less:
  // 3`, which leaves the trigger to decide.
  EXPECT_EQ(anim->GetInteger("mood"), 2);
  anim->SetTrigger("yawn");
  // The transition fires and 0.25 s passes in Yawning; the second frame reaches 0.5 s and exits to
  // Sit.
  world.Frame(0.25f);
  EXPECT_EQ(anim->CurrentStateName(), "Yawning");
  world.Frame(0.25f);
  EXPECT_EQ(anim->CurrentStateName(), "Sit");
}

TEST_F(AnimationAssetFiles, BadControllersAreRefusedWithTheirPlace) {
  struct Case {
    const char* body;
    const char* message;
  };
  // The second case puts its transitions ahead of its parameters, so the name check has to see the
  // whole controller first.
  for (const Case& c : {
           Case{"states: [{name: A, length: 1, exit: B}]", "exit names an unknown state \"B\""},
           Case{"states: [{name: A}]\n    transitions: [{to: A, when: [jmp]}]\n    parameters: [{name: jump, type: trigger}]",
                "unknown parameter \"jmp\" (did you mean \"jump\"?)"},
           Case{"parameters: [{name: x, type: vector}]\n    states: [{name: A}]", "unknown parameter type \"vector\""},
           Case{"states: [{name: A, clip: nowhere}]", "unknown AnimationClip \"nowhere\""},
       }) {
    SCOPED_TRACE(c.body);
    // The body follows an indent of four spaces, so further lines within a case begin with four
    // spaces too, to stay keys of "broken". Each case overwrites the same file.
    const std::string file = Write("bad.yaml", std::string("AnimatorController:\n  broken:\n    ") + c.body + "\n");
    std::string error;
    EXPECT_FALSE(AssetLibrary::Get().LoadFiles({file}, error));
    EXPECT_NE(error.find("bad.yaml:"), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // A refused controller must not be left half built in the library.
    EXPECT_EQ(AssetLibrary::Get().Find<AnimatorController>("broken"), nullptr);
  }
}

}  // namespace
}  // namespace peck
