// The bot player on real scene files: it sees, turns, thrusts and walks through the devices only, and
// the game's own peck detector decides what its thrusts were.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/physics/BoxCollider.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/devices/BotDriver.h"
#include "platform/devices/Devices.h"
#include "platform/devices/TrackedHead.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "app/PeckProcess.h"
#include "player/HeadCollision.h"
#include "player/locomotion/LocomotionLevel.h"

namespace peck {
namespace {

// Runs the game with `args`, a fresh preference file and a summary file, both named after `name` in the
// temporary folder, and gives the summary's text.
std::string BotSummary(const std::string& args, const std::string& name) {
  const std::string prefs = ::testing::TempDir() + "/" + name + ".prefs";
  const std::string summary = ::testing::TempDir() + "/" + name + ".json";
  std::remove(prefs.c_str());
  const testing::RunResult result = testing::Peck(args + " --prefs " + prefs + " --summary " + summary, false);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  std::ifstream in(summary);
  std::ostringstream text;
  text << in.rdbuf();
  std::remove(prefs.c_str());
  return text.str();
}

constexpr float kDt = 1.0f / 72;
constexpr float kPi = 3.14159265f;

// Every frame's head reading, and the pecks the detector logged.
struct Recording {
  std::vector<HeadSample> heads;
  std::vector<Vector2> sticks;
  std::vector<std::string> pecks;
  long firstPeckFrame = -1;
};

void Record(World& world, int frames, Recording& out) {
  Devices& devices = world.Service<Devices>();
  for (int i = 0; i < frames; ++i) {
    world.Frame(kDt);
    out.heads.push_back(devices.Readings().head);
    out.sticks.push_back(devices.Readings().thumbstick);
  }
}

// The largest turn of the head between two frames, degrees.
float LargestTurn(const Recording& r) {
  float most = 0;
  for (std::size_t i = 1; i < r.heads.size(); ++i)
    most = std::max(most, Quaternion::Angle(r.heads[i - 1].rotation, r.heads[i].rotation));
  return most;
}

class PeckTargetScene : public ::testing::Test {
 protected:
  void Load(std::uint64_t seed) {
    std::string error;
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
    ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
    bot = &world.Service<Devices>().UseDriver<BotDriver>(seed);
    Debug::SetCapture([this](long, LogLevel, std::string_view m) {
      if (m.rfind("CALL", 0) != 0) return;
      recording.pecks.emplace_back(m);
      if (recording.firstPeckFrame >= 0) return;
      recording.firstPeckFrame = static_cast<long>(recording.heads.size());
      const Transform& eye = Camera::Main()->transform();
      aimErrorAtFirstPeck = Vector3::Angle(eye.Forward(), target->transform().Position() - eye.Position());
    });
    SceneLoader loader(world, PECK_CONTENT_DIR);
    const SceneLoadResult scene = loader.LoadFile(PECK_CONTENT_DIR "/test/peck-target.yaml");
    ASSERT_TRUE(scene) << scene.error;
    target = world.Find("Target");
    ASSERT_NE(target, nullptr);
  }
  void TearDown() override { Debug::SetCapture({}); }

  World world;
  BotDriver* bot = nullptr;
  SceneObject* target = nullptr;
  Recording recording;
  float aimErrorAtFirstPeck = 180;
};

TEST_F(PeckTargetScene, TheBotTurnsToTheTargetAndPecksItThroughTheDetector) {
  Load(3);
  // Off to the side and low, so the bot must turn and tilt its head first.
  target->transform().SetPosition({1.7f, 1.0f, 1.0f});
  Record(world, 72 * 3, recording);
  EXPECT_FALSE(target->ActiveSelf()) << "the target's Hit hook switches it off";
  ASSERT_FALSE(recording.pecks.empty());
  EXPECT_GE(bot->counts().thrusts, 1);
  EXPECT_LE(LargestTurn(recording), bot->maxTurnRate * kDt + 0.01f) << "no teleporting aim";
  // The target lies beyond the neck's turn: the bot snap-turned, then aimed, then pecked.
  EXPECT_GE(bot->counts().snapTurns, 1);
  EXPECT_LT(aimErrorAtFirstPeck, 5.0f);
}

// A thing hanging on the rig (a menu panel) turns along with a snap turn, so turning the view never brings
// it ahead: the bot turns its head to it instead, past the neck's usual reach, and pecks it.
TEST_F(PeckTargetScene, AThingOnTheRigIsFacedByTurningTheHeadNotTheView) {
  Load(3);
  world.Frame(kDt);
  Transform* rig = Camera::Main()->transform().Parent();
  ASSERT_NE(rig, nullptr);
  target->transform().SetParent(rig, false);
  target->transform().SetLocalPosition({1.3f, 1.4f, 0.5f});  // about 70 degrees right of the rig's forward
  Record(world, 72 * 3, recording);
  EXPECT_FALSE(target->ActiveSelf()) << "pecked";
}

TEST_F(PeckTargetScene, TheSameSeedGivesTheSameHeadMotion) {
  Load(11);
  Record(world, 72 * 2, recording);
  Recording again;
  {
    World other;
    std::string error;
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", other, error)) << error;
    other.Service<Devices>().UseDriver<BotDriver>(11);
    SceneLoader loader(other, PECK_CONTENT_DIR);
    ASSERT_TRUE(loader.LoadFile(PECK_CONTENT_DIR "/test/peck-target.yaml"));
    Record(other, 72 * 2, again);
  }
  ASSERT_EQ(recording.heads.size(), again.heads.size());
  for (std::size_t i = 0; i < again.heads.size(); ++i) {
    EXPECT_EQ(recording.heads[i].position, again.heads[i].position) << "frame " << i;
    EXPECT_EQ(recording.heads[i].acceleration, again.heads[i].acceleration) << "frame " << i;
  }
}

// In the locomotion level nothing is worth pecking: the bot looks around, turns and walks by pecking at
// nothing, and it does not walk off the ground.
using BotInLocomotionLevel = testing::LocomotionLevel;

TEST_F(BotInLocomotionLevel, TheBotWalksByPeckingAtNothing) {
  BotDriver& bot = Devices::Current().UseDriver<BotDriver>(5);
  const Vector3 start = Feet();
  float farthest = 0;
  for (int i = 0; i < 72 * 20; ++i) {
    Frames(1);
    farthest = std::max(farthest, Vector3::Distance(start, Feet()));
  }
  EXPECT_GE(bot.counts().walks, 3);
  EXPECT_GT(farthest, 8.0f);
  EXPECT_GT(std::count(logs.begin(), logs.end(), "CALL PECK!!!"), 2);
  EXPECT_GT(bot.counts().snapTurns, 0);
  EXPECT_FALSE(move->dead);
}

// A step carries 5 m: toward bread 3.5 to 5 m away the bot steps a little aside, so that it lands beside
// the bread, in reach and in front of the neck's bend, not on top of it or just past it.
TEST_F(BotInLocomotionLevel, AStepTowardNearBreadLandsBesideIt) {
  for (const float away : {3.6f, 4.2f, 4.8f}) {
    SCOPED_TRACE(away);
    driver = &Devices::Current().UseDriver<ScriptedDriver>();  // the last round's bot replaced it
    Place({0, 0, 0});
    SceneObject* bread = SceneObject::Create("Bread");
    bread->transform().SetPosition({0, 0.07f, away});
    bread->AddComponent<BoxCollider>()->size = {0.3f, 0.14f, 0.2f};
    BotDriver& bot = Devices::Current().UseDriver<BotDriver>(4);
    int frames = 0;
    while (bot.counts().walks == 0 && ++frames < 72 * 4) Frames(1);
    ASSERT_EQ(bot.counts().walks, 1);
    Frames(36);  // the step and the head's return
    Vector3 apart = bread->transform().Position() - Head().Position();
    apart.y = 0;
    EXPECT_GT(apart.Magnitude(), 0.9f);
    EXPECT_LT(apart.Magnitude(), 2.0f);
    SceneObject::Destroy(bread);
    Frames(1);
  }
}

// Where pecks walk (a level, not a menu) a button out of reach is walked to and pressed from near by: once
// a peck has carried the player, presses from afar are not made again.
TEST_F(BotInLocomotionLevel, AButtonOutOfReachIsWalkedToWherePecksWalk) {
  SceneObject* button = SceneObject::Create("Button");
  button->transform().SetPosition({7, 1.0f, 13});
  button->AddComponent<BoxCollider>()->size = {0.6f, 0.3f, 0.1f};
  BotDriver& bot = Devices::Current().UseDriver<BotDriver>(6);
  int farPresses = 0;
  bool pressedNear = false;
  for (int i = 0; i < 72 * 25 && !pressedNear; ++i) {
    const int hard = bot.counts().hardThrusts;
    const ObjectId goal = bot.GoalId();
    Frames(1);
    if (bot.counts().hardThrusts == hard || !(goal == button->Id())) continue;
    if (Vector3::Distance(Head().Position(), button->transform().Position()) <= bot.reach)
      pressedNear = true;
    else
      ++farPresses;
  }
  EXPECT_TRUE(pressedNear);
  EXPECT_LE(farPresses, 1) << "only the first, before a peck has walked";
  EXPECT_GE(bot.counts().walks, 2);
}

// A kick can leave the head inside a wall with the player locked, and the wall guard keeps the view black
// until the head leaves: the bot waits through a black view as long as a scene change takes, then pulls
// its head back out and plays on.
TEST_F(BotInLocomotionLevel, AHeadLeftInAWallIsPulledBackOutOfTheBlack) {
  HeadCollision* guard = rig->transform().Find("Head/WallGuard")->sceneObject().GetComponent<HeadCollision>();
  ASSERT_NE(guard, nullptr);
  Place({0, 0, 34});
  rig->transform().SetPosition({0, 0, 34.6f});  // the head 0.1 m into the wall (its face at z 34.5)
  Devices::Current().UseDriver<BotDriver>(3);
  Frames(4);
  ASSERT_TRUE(guard->blackedOut);
  Frames(72 * 3);
  EXPECT_TRUE(guard->blackedOut) << "a black view first is waited through";
  int frames = 0;
  while (guard->blackedOut && ++frames < 72 * 8) Frames(1);
  EXPECT_FALSE(guard->blackedOut);
  EXPECT_LT(Head().Position().z, 34.35f);
  Frames(72 * 2);
  EXPECT_FALSE(guard->blackedOut) << "the head stays out rather than straightening back into the wall";
}

// The whole runner on the match test level: the bot presses start with a hard peck, eats the bread on the
// pedestals, and the match manager ends the match on its clock. The summary shows what the game showed, and
// the same seed gives the same summary.
TEST(BotMatchTest, TheBotStartsTheMatchEatsTheBreadAndTheMatchEndsOnItsClock) {
  auto run = [](const std::string& name) {
    return BotSummary("--bot --scene " PECK_CONTENT_DIR "/test/match-level.yaml --seconds 16 --seed 2",
                      "bot-match-" + name);
  };
  const std::string json = run("first");
  auto number = [&](const std::string& key) {
    const std::size_t at = json.find("\"" + key + "\": ");
    return at == std::string::npos ? -1 : std::atoi(json.c_str() + at + key.size() + 4);
  };
  EXPECT_NE(json.find("\"scene\": \"match-level\""), std::string::npos) << json;
  EXPECT_EQ(number("matchesStarted"), 1) << json;
  EXPECT_EQ(number("matchesEnded"), 1) << json;
  EXPECT_EQ(number("target"), 5) << json;
  EXPECT_GE(number("score"), 5) << json;
  EXPECT_EQ(number("breadEaten"), number("score")) << "a point a bite: " << json;
  EXPECT_EQ(number("best"), number("score")) << "the first score is the record: " << json;
  EXPECT_GE(number("hardPecks"), 1) << "the start button answers hard pecks only: " << json;
  EXPECT_NE(json.find("\"won\": true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"newRecord\": true"), std::string::npos) << json;
  EXPECT_EQ(run("second"), json);
}

// At 120 frames a second the same thrust gives smaller per-frame steps, and the first hard pecks come out
// plain: the start button does not answer until the bot pecks harder.
TEST(BotMatchTest, AtAHighFrameRateTheBotPecksHarderUntilTheStartButtonAnswers) {
  const std::string prefs = ::testing::TempDir() + "/bot-match-120.prefs";
  std::remove(prefs.c_str());
  const testing::RunResult run = testing::Peck(
      "--bot --scene " PECK_CONTENT_DIR "/test/match-level.yaml --seconds 20 --fps 120 --seed 3 --log --prefs " + prefs,
      false);
  std::remove(prefs.c_str());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find(" log M A T C H = started"), std::string::npos) << run.output;
}

// Menus built in code in front of a camera: the bot never presses resets and switches, nor a pad that
// sits right behind one on its line of sight (the peck would go to the reset), nor a pad showing its lock;
// of the open pads it presses the one of the furthest level, though another is nearer.
TEST(BotMenuTest, LeavesResetsSwitchesAndLockedPadsAloneAndPressesTheFurthestOpenPad) {
  World world;
  world.settings().tags.push_back("MainCamera");
  SceneObject* head = SceneObject::Create("Head", SceneObject::Create("Rig"));
  head->SetTag("MainCamera");
  head->AddComponent<Camera>();
  head->transform().SetLocalPosition({0, 1.6f, 0});
  auto button = [](const char* name, Vector3 at, SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.05f};
    return o;
  };
  std::vector<SceneObject*> menu;
  // A pad reads as locked while its lock sign is drawn.
  auto openMenu = [&](bool secondLocked) {
    for (SceneObject* o : menu) SceneObject::Destroy(o);
    menu = {button("ResetButton", {-0.6f, 1.82f, 2}), SceneObject::Create("StereoMono"),
            button("Level01Pad", {0.2f, 1.6f, 2}), button("Level02Pad", {-0.2f, 1.6f, 2.6f}),
            button("Level03Pad", {-0.9f, 1.6f, 3})};  // seen just below the reset: a peck would hit the reset
    button("Button", {0.6f, 1.2f, 2}, menu[1]);
    SceneObject* lock = SceneObject::Create("Lock", menu[3]);
    lock->transform().SetLocalPosition({0, 0.15f, 0});
    lock->AddComponent<MeshRenderer>()->SetEnabled(secondLocked);
  };
  BotDriver& bot = world.Service<Devices>().UseDriver<BotDriver>(9);
  // Runs until the bot's next thrust and names what it was aimed at.
  auto nextPress = [&] {
    for (int i = 0; i < 72 * 5; ++i) {
      const int before = bot.counts().thrusts;
      const ObjectId goal = bot.GoalId();
      world.Frame(kDt);
      if (bot.counts().thrusts > before) {
        const Object* o = world.Resolve(bot.GoalId().IsNull() ? goal : bot.GoalId());
        return o ? static_cast<const SceneObject*>(o)->Name() : std::string("?");
      }
    }
    return std::string("nothing");
  };
  openMenu(false);
  EXPECT_EQ(nextPress(), "Level02Pad");
  openMenu(true);
  EXPECT_EQ(nextPress(), "Level01Pad");
  openMenu(false);
  EXPECT_EQ(nextPress(), "Level02Pad") << "played before, still the furthest open";
  for (int i = 0; i < 6; ++i) {
    const std::string pressed = nextPress();
    EXPECT_TRUE(pressed == "Level01Pad" || pressed == "Level02Pad" || pressed == "nothing") << pressed;
  }
}

// A button destroyed between two looks (a menu that closes) is no longer aimed at, and nothing of it is
// read after it is gone.
TEST(BotMenuTest, AButtonDestroyedBetweenLooksIsForgotten) {
  World world;
  world.settings().tags.push_back("MainCamera");
  SceneObject* head = SceneObject::Create("Head", SceneObject::Create("Rig"));
  head->SetTag("MainCamera");
  head->AddComponent<Camera>();
  head->transform().SetLocalPosition({0, 1.6f, 0});
  SceneObject* pad = SceneObject::Create("Level01Pad");
  pad->transform().SetPosition({1.0f, 1.6f, 2});  // off the view axis: the bot has to turn to it first
  pad->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.05f};
  BotDriver& bot = world.Service<Devices>().UseDriver<BotDriver>(2);
  bot.lookEvery = 10;  // one look at the start, none for a while
  world.Frame(kDt);
  ASSERT_EQ(bot.Seen().size(), 1u);
  SceneObject::Destroy(pad);
  world.Frame(kDt);
  for (int i = 0; i < 72; ++i) world.Frame(kDt);
  EXPECT_TRUE(bot.Seen().empty());
  EXPECT_EQ(bot.counts().thrusts, 0);
}

// A rig with a tracked head camera built in code, for the bot to look from; its snap turns turn nothing.
struct HeadRig {
  HeadRig() {
    world.settings().tags.push_back("MainCamera");
    head = SceneObject::Create("Head", SceneObject::Create("Rig"));
    head->SetTag("MainCamera");
    head->AddComponent<Camera>();
    head->AddComponent<TrackedHead>();
    head->transform().SetLocalPosition({0, 1.6f, 0});
  }
  // A small solid, drawn thing named `name` at `at` (under `parent`, if given).
  SceneObject* Thing(const char* name, Vector3 at, SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>()->size = {0.3f, 0.15f, 0.2f};
    o->AddComponent<MeshRenderer>();
    return o;
  }
  // A piece of the head-locked display.
  MeshRenderer* DisplayPiece(const char* name) {
    SceneObject* o = SceneObject::Create(name, head);
    o->transform().SetLocalPosition({0, 0, 1});
    return o->AddComponent<MeshRenderer>();
  }
  // Runs until the bot's next thrust (at most `seconds`) and names what it was aimed at ("walk" for a step
  // with no goal, "nothing" when no thrust came).
  std::string NextThrust(BotDriver& bot, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 72); ++i) {
      const int before = bot.counts().thrusts;
      const ObjectId goal = bot.GoalId();
      world.Frame(kDt);
      goals.emplace_back(bot.Goal());
      if (bot.counts().thrusts > before) {
        const ObjectId id = bot.GoalId().IsNull() ? goal : bot.GoalId();
        const Object* o = id.IsNull() ? nullptr : world.Resolve(id);
        return o ? static_cast<const SceneObject*>(o)->Name() : std::string("walk");
      }
    }
    return "nothing";
  }
  World world;
  SceneObject* head = nullptr;
  std::vector<std::string> goals;  // the kind the bot was after, frame by frame
};

// With levels to play in turn, the bot presses the open pad whose turn comes next and moves on once the
// press has taken it into the level (here the selection goes with its scene and comes back); a locked level
// is passed over, and pads of levels not in the list wait until none in it is open.
TEST(BotMenuTest, LevelsToPlayInTurnArePressedInTheListsOrder) {
  struct Case {
    const char* what;
    std::vector<int> levels;
    int locked;  // the pad showing its lock (0: none)
    std::vector<std::string> presses;
  } cases[] = {
      {"round and round", {1, 2, 3}, 0, {"Pad1", "Pad2", "Pad3", "Pad1", "Pad2"}},
      {"the list's order, a level listed twice", {3, 1, 3, 2}, 0, {"Pad3", "Pad1", "Pad3", "Pad2", "Pad3"}},
      {"a locked level passed over", {1, 2, 3}, 2, {"Pad1", "Pad3", "Pad1", "Pad3"}},
      {"none listed is open: the furthest open", {3}, 3, {"Pad2", "Pad2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadRig rig;
    std::vector<SceneObject*> pads;
    auto openSelection = [&] {
      for (SceneObject* pad : pads) SceneObject::Destroy(pad);
      pads.clear();
      for (int level = 1; level <= 3; ++level) {
        const std::string name = "Pad" + std::to_string(level);
        // Below the eye, so that the first press comes after a turn of the head.
        SceneObject* pad = rig.Thing(name.c_str(), {0.5f * static_cast<float>(level - 2), 1.3f, 2.2f});
        SceneObject* lock = SceneObject::Create("Lock", pad);
        lock->transform().SetLocalPosition({0, 0.15f, 0});
        lock->AddComponent<MeshRenderer>()->SetEnabled(level == c.locked);
        pads.push_back(pad);
      }
    };
    openSelection();
    BotDriver& bot = rig.world.Service<Devices>().UseDriver<BotDriver>(8);
    bot.levels = c.levels;
    std::vector<std::string> presses;
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
      presses.push_back(rig.NextThrust(bot, 5));
      for (SceneObject* pad : pads) SceneObject::Destroy(pad);
      pads.clear();
      for (int f = 0; f < 10; ++f) rig.world.Frame(kDt);
      openSelection();
    }
    EXPECT_EQ(presses, c.presses);
  }
}

// A pad's press that does not take (the selection stays) is made again, harder, before any other pad; once
// it takes, the next level's turn comes.
TEST(BotMenuTest, APadPressThatDidNotTakeIsMadeAgainBeforeTheNextLevelsTurn) {
  HeadRig rig;
  SceneObject* first = rig.Thing("Pad1", {-0.3f, 1.6f, 2.2f});
  rig.Thing("Pad2", {0.3f, 1.6f, 2.2f});
  BotDriver& bot = rig.world.Service<Devices>().UseDriver<BotDriver>(4);
  bot.levels = {1, 2};
  const float peak = bot.hardPeak;
  EXPECT_EQ(rig.NextThrust(bot, 5), "Pad1");
  EXPECT_EQ(rig.NextThrust(bot, 6), "Pad1");
  EXPECT_GT(bot.hardPeak, peak);
  EXPECT_EQ(bot.LevelTurn(), 0u);
  SceneObject::Destroy(first);
  EXPECT_EQ(rig.NextThrust(bot, 6), "Pad2");
  EXPECT_EQ(bot.LevelTurn(), 1u) << "level 1 counted as entered once its pad went";
}

// What a player can eat: bread lying loose. Not what the grandma holds in her hand, not her switched-off
// logos named after what she holds.
TEST(BotSightTest, TheBotLeavesAloneWhatTheGrandmaHoldsAndHerLogosSwitchedOff) {
  HeadRig rig;
  rig.Thing("Bread", {0.5f, 0.1f, 2.5f});
  SceneObject* grandma = SceneObject::Create("Grandma");
  grandma->transform().SetPosition({-0.5f, 0, 3});
  SceneObject* body = rig.Thing("Body", {-0.5f, 0.8f, 3}, grandma);
  rig.Thing("Bread", {-0.3f, 1.2f, 2.8f}, SceneObject::Create("Hand", body));
  SceneObject* logos = SceneObject::Create("Logos", grandma);
  for (const char* logo : {"Bread", "Clock"}) {
    SceneObject* sign = SceneObject::Create(logo, logos);
    sign->transform().SetPosition({-0.5f, 2.2f, 3});
    sign->AddComponent<MeshRenderer>()->SetEnabled(false);
  }
  BotDriver& bot = rig.world.Service<Devices>().UseDriver<BotDriver>(3);
  rig.world.Frame(kDt);
  ASSERT_EQ(bot.Seen().size(), 1u);
  EXPECT_EQ(bot.Seen()[0].object->transform().Parent(), nullptr) << "only the loose bread";
  // Thrown, the bread comes loose and is food.
  rig.world.Find("Grandma")->transform().Find("Body/Hand/Bread")->SetParent(nullptr, true);
  for (int i = 0; i < 10; ++i) rig.world.Frame(kDt);
  EXPECT_EQ(bot.Seen().size(), 2u);
}

// After the match (the display shows its end sign) bread in view does nothing: the bot looks round for the
// screen's buttons, here high up where its usual glances do not go, and presses exit. While the view is
// black (a scene changing) it waits.
TEST(BotDisplayTest, AfterTheMatchTheBotLooksForExitInsteadOfPeckingBreadAndWaitsThroughABlackView) {
  HeadRig rig;
  rig.Thing("Bread", {0, 0.1f, 1.5f});
  rig.Thing("Exit", {0, 1.6f + 1.5f * std::sin(55 * kPi / 180), 1.5f * std::cos(55 * kPi / 180)});
  MeshRenderer* stop = rig.DisplayPiece("Stop");
  stop->SetEnabled(false);
  MeshRenderer* cover = rig.DisplayPiece("Fader");
  BotDriver& bot = rig.world.Service<Devices>().UseDriver<BotDriver>(5);
  EXPECT_EQ(rig.NextThrust(bot, 3), "nothing") << "nothing is done in the dark";
  EXPECT_EQ(bot.counts().snapTurns, 0);
  cover->SetEnabled(false);
  EXPECT_EQ(rig.NextThrust(bot, 3), "Bread") << "during the match bread is what counts";
  stop->SetEnabled(true);
  EXPECT_EQ(rig.NextThrust(bot, 8), "Exit");
  EXPECT_TRUE(bot.MatchOver());
}

// A thing the head cannot get in aim (here beyond the neck, and the view does not turn) is left after a
// while rather than turned to for ever.
TEST(BotAimTest, AThingNeverGotInAimIsLeftAfterAWhile) {
  HeadRig rig;
  rig.Thing("Clock", {1.2f, 0.9f, 1.2f});
  BotDriver& bot = rig.world.Service<Devices>().UseDriver<BotDriver>(7);
  bot.maxHeadYaw = 20;
  EXPECT_EQ(rig.NextThrust(bot, 5), "nothing");
  ASSERT_EQ(rig.goals.size(), 5u * 72);
  EXPECT_EQ(rig.goals[36], "pickup");
  EXPECT_EQ(std::count(rig.goals.begin() + 3 * 72, rig.goals.end(), "pickup"), 0) << "left alone by now";
}

// The whole game from build index 0 with the bot: the splash and the set-up, the title's calibration bread
// and start button, the level selection's first pad and a full match of the first level, as the summary
// shows it; the same seed gives the same summary.
TEST(BotFlowTest, TheBotPlaysFromTheSplashThroughTheMenusAndAFullMatchOfTheFirstLevel) {
  auto run = [](const std::string& name) { return BotSummary("--bot --seconds 100 --seed 4", "bot-flow-" + name); };
  const std::string json = run("first");
  EXPECT_NE(json.find("\"scenes\": [\"Splash\", \"Setup\", \"Title\", \"LevelSelection\", \"Level01\""),
            std::string::npos)
      << json;
  // The first level's first visit: its figures up to the next object.
  const std::size_t at = json.find("{\"scene\": \"Level01\"");
  ASSERT_NE(at, std::string::npos) << json;
  const std::string level = json.substr(at, json.find('}', at) - at);
  auto number = [&](const std::string& key) {
    const std::size_t k = level.find("\"" + key + "\": ");
    return k == std::string::npos ? -1 : std::atoi(level.c_str() + k + key.size() + 4);
  };
  EXPECT_GT(number("pecks"), 0) << level;
  EXPECT_GT(number("breadEaten"), 0) << level;
  EXPECT_GT(number("score"), 0) << level;
  EXPECT_EQ(number("matchesStarted"), 1) << level;
  EXPECT_EQ(number("matchesEnded"), 1) << level;
  EXPECT_EQ(number("best"), number("score")) << "the first match's score is the stored best: " << level;
  const bool won = number("score") >= number("target");
  EXPECT_NE(level.find(won ? "\"won\": true" : "\"won\": false"), std::string::npos) << level;
  EXPECT_NE(level.find("\"newRecord\": true"), std::string::npos) << level;
  EXPECT_EQ(run("second"), json);
}

// The whole game with every level open and the levels to play given: the bot goes to the final level first,
// leaves it through its exit sign (its match has no end of its own), plays the first level, and comes back
// round to the final level.
TEST(BotFlowTest, GivenLevelsArePlayedInTurnAndTheFinalLevelIsLeftThroughItsExit) {
  const std::string prefs = ::testing::TempDir() + "/bot-levels-" + std::to_string(::getpid()) + ".prefs";
  std::ofstream(prefs) << "peck-preferences 1\nint Level01 100\nint Level02 150\nint Level03 200\nint Level04 250\n";
  const testing::RunResult result =
      testing::Peck("--bot --bot-levels 5,1 --log --seconds 240 --seed 3 --prefs " + prefs, false);
  std::remove(prefs.c_str());
  ASSERT_EQ(result.exitCode, 0) << result.output;
  std::vector<std::string> scenes;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);)
    if (const std::size_t at = line.find(" scene "); at != std::string::npos && line.find(' ') == at)
      scenes.push_back(line.substr(at + 7));
  const std::vector<std::string> expected = {"Setup",   "Title",          "LevelSelection", "Level05", "LevelSelection",
                                             "Level01", "LevelSelection", "Level05"};
  // How long the first level's match runs depends on play (clocks picked up, a knock-down at the end).
  ASSERT_GE(scenes.size(), expected.size()) << ::testing::PrintToString(scenes);
  scenes.resize(expected.size());
  EXPECT_EQ(scenes, expected);
}

}  // namespace
}  // namespace peck
