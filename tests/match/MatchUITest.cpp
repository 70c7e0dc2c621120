// The match screen's states: opening, the start, the return after the match, leaving; the show mode.
#include "match/MatchUI.h"

#include <gtest/gtest.h>

#include "common/GenericScripts.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/physics/BoxCollider.h"
#include "player/PlayerManager.h"
#include "ui/PlayerUI.h"

namespace peck {
namespace {

// Takes the match screen through opening, start, stop and exit and checks which buttons show,
// whether their colliders are enabled and which mode the player's hub is in. Switching the
// screen's object on opens it, and UpdateUI asks for the later states. Buttons change scale over
// half a second and the return waits endDelay first, so the tests run frames past those times
// before they read the result. Colliders are checked right after a call, because they must react
// at once.
constexpr float kDt = 1.0f / 72;

// The shared scaling component, the player's hub with its HUD (turning anchor, camera, in-match root), and a match
// screen with a start and an exit button, each with its collider, popping over half a second.
struct MatchUIFixture : ::testing::Test {
  World world;
  // The log switch outlives a single test, so its state is kept from construction and put back in
  // TearDown.
  bool logWasOn = Debug::Enabled();
  PlayerManager* hub = nullptr;
  PlayerUI* ui = nullptr;
  SceneObject* cam = nullptr;
  MatchUI* screen = nullptr;
  SceneObject* start = nullptr;
  SceneObject* exit = nullptr;

  void TearDown() override { Debug::SetEnabled(logWasOn); }

  void Build(bool festival) {
    world.BeginConstruction();
    SceneObject::Create("GenericScripts")->AddComponent<GenericScripts>();
    SceneObject* player = SceneObject::Create("Player");
    hub = player->AddComponent<PlayerManager>();
    SceneObject* hud = SceneObject::Create("HUD", player);
    ui = hud->AddComponent<PlayerUI>();
    ui->inGame = SceneObject::Create("InGame", hud);
    ui->uiRotator = SceneObject::Create("Rotator", hud);
    ui->uiRotator->transform().SetLocalPosition({0, 1.5f, 0});
    cam = SceneObject::Create("Camera", player);
    ui->cam = cam;
    hub->ui = ui;

    SceneObject* screenObject = SceneObject::Create("MatchScreen");
    // Switched off before the component is added, so the screen opens only when a test switches it
    // on, after its fields are set.
    screenObject->SetActive(false);
    screen = screenObject->AddComponent<MatchUI>();
    screen->festivalMode = festival;
    // Scale rises from 0 to 1 in half a second, so a run of 0.6 seconds is enough to finish a pop.
    screen->fade = ValueCurve({{0, 0}, {0.5f, 1}});
    screen->endDelay = 1;
    start = SceneObject::Create("Start", screenObject);
    screen->start = start;
    screen->startCollider = start->AddComponent<BoxCollider>();
    exit = SceneObject::Create("Exit", screenObject);
    screen->exit = exit;
    screen->exitCollider = exit->AddComponent<BoxCollider>();
    world.EndConstruction();
    world.Frame(kDt);
  }
  void Run(double seconds) { world.RunFor(seconds, 72); }
  static float Scale(const SceneObject* o) { return o->transform().LocalScale().x; }
  // Being active is not enough: a button can be active in mid-pop, or at full size with its
  // collider off.
  bool ExitShown() const { return exit->ActiveSelf() && Scale(exit) == 1 && screen->exitCollider->Enabled(); }
  bool ExitHidden() const { return !exit->ActiveSelf() && !screen->exitCollider->Enabled(); }
};

struct ModeCase {
  const char* name;
  bool festival;
};
struct MatchUIModes : MatchUIFixture, ::testing::WithParamInterface<ModeCase> {};

TEST_P(MatchUIModes, BeforeAndAfterTheMatch) {
  const bool festival = GetParam().festival;
  Build(festival);
  screen->sceneObject().SetActive(true);  // the level has been revealed
  // On opening, the screen moves under the HUD's turning anchor with no offset, so it turns with
  // that anchor.
  EXPECT_EQ(screen->transform().Parent(), &ui->uiRotator->transform());
  EXPECT_EQ(screen->transform().LocalPosition(), Vector3{});
  Run(0.6);
  EXPECT_TRUE(start->ActiveSelf());
  EXPECT_EQ(Scale(start), 1);
  EXPECT_TRUE(screen->startCollider->Enabled());
  // The show mode offers no way out, so its exit button stays off and cannot be pressed, both here
  // and after the match.
  EXPECT_EQ(festival ? ExitHidden() : ExitShown(), true);

  EXPECT_FALSE(ui->inGame->ActiveSelf());
  screen->UpdateUI(MatchUI::UIStates::Start);
  EXPECT_TRUE(ui->inGame->ActiveSelf()) << "the count-in starts";
  // The colliders go off at once while the buttons are still shrinking, so a second press cannot
  // reach them.
  EXPECT_FALSE(screen->startCollider->Enabled());
  EXPECT_FALSE(screen->exitCollider->Enabled());
  Run(0.6);
  EXPECT_FALSE(start->ActiveSelf());
  EXPECT_FALSE(exit->ActiveSelf());

  // There is no match manager in this scene, so the test sets the mode a running match would have.
  hub->ModeUpdate(PlayerManager::GameModes::Action);
  screen->UpdateUI(MatchUI::UIStates::Stop);
  Run(0.9);
  EXPECT_FALSE(exit->ActiveSelf()) << "the screen waits endDelay";
  EXPECT_EQ(hub->gameMode, PlayerManager::GameModes::Action);
  // 1.6 seconds in total: one second of endDelay and half a second of popping, with a little to
  // spare.
  Run(0.7);
  EXPECT_EQ(hub->gameMode, PlayerManager::GameModes::Selection);
  EXPECT_EQ(festival ? ExitHidden() : ExitShown(), true);
  EXPECT_FALSE(start->ActiveSelf()) << "the start button does not come back";
  EXPECT_FALSE(screen->startCollider->Enabled());
}

INSTANTIATE_TEST_SUITE_P(Modes, MatchUIModes,
                         ::testing::Values(ModeCase{"Regular", false}, ModeCase{"ShowMode", true}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(MatchUIFixture, ComesBackFacingThePlayersHeadingAtTheEnd) {
  Build(false);
  screen->sceneObject().SetActive(true);
  screen->UpdateUI(MatchUI::UIStates::Start);
  // Pitch and roll are added on purpose; they must not tilt the screen.
  cam->transform().SetRotation(Quaternion::Euler(20, 70, 5));
  screen->UpdateUI(MatchUI::UIStates::Stop);
  Run(0.5);
  cam->transform().SetRotation(Quaternion::Euler(-10, 130, 0));  // turned again before the screen returns
  // 1.1 seconds after Stop the delay is over. The heading must be read when the screen returns, so
  // a yaw of 130 counts and the 70 held at the call does not.
  Run(0.6);
  const Vector3 forward = screen->transform().Forward();
  const Vector3 look = cam->transform().Forward();
  // Dropping y and normalizing leaves the pure heading, even though the camera looks up or down by
  // 10 degrees.
  const Vector3 heading = Vector3{look.x, 0, look.z}.Normalized();
  EXPECT_NEAR(forward.y, 0, 1e-5f);
  EXPECT_LT(Vector3::Distance(forward, -heading), 1e-4f) << "forward points back against the heading";
}

TEST_F(MatchUIFixture, LeavingPopsOutOnlyWhatStillShows) {
  Build(false);
  screen->sceneObject().SetActive(true);
  Run(0.6);
  // Scale 0 marks the button as gone although its object is still active; a pop-out from full size
  // would make it flash up again.
  start->transform().SetLocalScale({});  // already popped away
  screen->UpdateUI(MatchUI::UIStates::Exit);
  EXPECT_FALSE(screen->startCollider->Enabled());
  EXPECT_FALSE(screen->exitCollider->Enabled());
  world.Frame(kDt);
  EXPECT_EQ(Scale(start), 0) << "not popped again";
  // One frame into a half-second pop the button has barely shrunk; a value near 0 would mean it
  // vanished without the animation.
  EXPECT_GT(Scale(exit), 0.5f) << "popping out";
  Run(0.6);
  EXPECT_EQ(Scale(start), 0);
  EXPECT_TRUE(start->ActiveSelf());
  EXPECT_EQ(Scale(exit), 0);
  EXPECT_TRUE(exit->ActiveSelf()) << "left switched on at scale 0";
}

}  // namespace
}  // namespace peck
