/*
 * Drives a fully wired player through the calls a peck detector makes and checks the hits, forces,
 * sounds, UI and time scale that follow. ModeUpdate on the hub sets the aim ray, the action state
 * and the locomotion together; a peck then goes through PlayerMode to a target's RayHit record,
 * whose hook adds the target's name to `hits`. The fixture starts locked, so tests switch to
 * Action first, and those that need a focus run a frame so the ray sweeps before the peck. Walked,
 * Played and Stopped clear what they report, so calling one affects later checks.
 */
#include "player/PlayerMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/PitchBend.h"
#include "audio/SoundManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/SphereCollider.h"
#include "player/OrientationManager.h"
#include "player/PlayerAnimations.h"
#include "player/PlayerManager.h"
#include "player/PlayerMovement.h"
#include "player/RayCaster.h"
#include "player/RayHit.h"
#include "support/SoundSet.h"
#include "ui/DisableOnStop.h"
#include "ui/PlayerUI.h"
#include "ui/UI_Scaler.h"

namespace peck {
namespace {

using State = PlayerMode::PlayerState;
using Modes = PlayerManager::GameModes;

// Targets are put on this layer, and both the aim ray's playMask and the area attacks' hitMask
// select it. If one of the three differed, that kind of hit would find nothing.
constexpr int kPlay = 8;
// A power of two keeps sums of frame times exact, so timers end on a predictable frame: the 0.25 s
// freeze is exactly 16 frames.
constexpr float kDt = 1.0f / 64;

// The player's root with hub, action modes and locomotion (no capsule: the body stays where it is put), a
// head with the aim ray looking along +z, the body animations with the pitch lock, and the player's sounds;
// the display is a stand-in; the pitch bend bends a mixer of the fixture's own. Targets record each delivered hit as "<name>" in `hits`.
struct PlayerFixture : ::testing::Test {
  World world;
  AnimatorController walkController;
  AudioClip clip{"tick", 0.5f};
  SceneObject* root = nullptr;
  PlayerManager* hub = nullptr;
  PlayerMode* modes = nullptr;
  RayCaster* caster = nullptr;
  PlayerMovement* move = nullptr;
  Animator* bodyAnimator = nullptr;
  OrientationManager* orient = nullptr;
  SoundManager* sound = nullptr;
  PlayerUI* ui = nullptr;
  UI_Scaler* punchLogo = nullptr;
  UI_Scaler* kickLogo = nullptr;
  SceneObject* speedLines = nullptr;
  DisableOnStop* speedLinesStop = nullptr;
  AudioMixer mixer;
  PitchBend* pitch = nullptr;
  std::vector<std::string> hits;
  std::vector<std::string> logs;

  void SetUp() override {
    Debug::SetCapture([this](long, LogLevel, std::string_view m) { logs.emplace_back(m); });
    walkController.parameters.push_back({"walk", AnimatorControllerParameterType::Trigger});
    walkController.parameters.push_back({"fly", AnimatorControllerParameterType::Bool});
    walkController.states.push_back({"Idle"});
    // The components refer to each other, so they are all created and wired before EndConstruction
    // lets them start.
    world.BeginConstruction();
    root = SceneObject::Create("Player");
    root->SetTag("player");
    hub = root->AddComponent<PlayerManager>();
    modes = root->AddComponent<PlayerMode>();
    move = root->AddComponent<PlayerMovement>();
    SceneObject* head = SceneObject::Create("Head", root);
    head->transform().SetLocalPosition({0, 1, 0});
    caster = head->AddComponent<RayCaster>();
    caster->isHighlight = true;
    caster->playMask = LayerMask::Of({kPlay});
    caster->castRadius = 0.2f;
    move->playerManager = hub;
    move->cameraObject = head;
    move->turboDistance = 1;
    move->turboTime = 0.25f;
    move->DeathPlaneNeg = {-1000, -1000, -1000};
    move->DeathPlanePos = {1000, 1000, 1000};
    move->hitNormal = Vector3::Up();  // flat ground, outside the sliding range
    move->slideMin = 25;
    move->slideMax = 50;
    SceneObject* body = SceneObject::Create("Body", root);
    PlayerAnimations* anim = body->AddComponent<PlayerAnimations>();
    bodyAnimator = SceneObject::Create("Pigeon", body)->AddComponent<Animator>();
    bodyAnimator->controller = &walkController;
    anim->body = bodyAnimator;
    orient = body->AddComponent<OrientationManager>();  // without a camera it keeps the lock it is given
    sound = test::MakeSoundSet(root, 10, &clip);
    SceneObject* hud = SceneObject::Create("HUD", root);
    ui = hud->AddComponent<PlayerUI>();
    punchLogo = SceneObject::Create("Punch", hud)->AddComponent<UI_Scaler>();
    kickLogo = SceneObject::Create("Kick", hud)->AddComponent<UI_Scaler>();
    ui->punchLogo = punchLogo;
    ui->kickLogo = kickLogo;
    speedLines = SceneObject::Create("SpeedLines", hud);
    speedLinesStop = speedLines->AddComponent<DisableOnStop>();
    speedLinesStop->SetEnabled(false);
    speedLines->SetActive(false);
    ui->animeSpeed = speedLines;
    ui->animeSpeedStop = speedLinesStop;
    mixer.AddGroup("Master");
    mixer.Expose("_masterPitch", "Master", AudioMixerTarget::Pitch);
    pitch = hud->AddComponent<PitchBend>();
    pitch->mixer = &mixer;
    // The arguments are start time, start value, end time and end value: the pitch rises from 0.25
    // at 0 to 1 at 1.
    pitch->blastPitch = ValueCurve::Linear(0, 0.25f, 1, 1);
    hub->mode = modes;
    hub->ray = caster;
    hub->move = move;
    hub->anim = anim;
    hub->ui = ui;
    hub->sound = sound;
    hub->pitch = pitch;
    modes->rayCaster = caster;
    modes->playerManager = hub;
    modes->orient = orient;
    modes->slowmoTime = 0.25f;
    modes->hammerRadius = 4;
    modes->hitMask = LayerMask::Of({kPlay});
    modes->hammerDecay = ValueCurve::Linear(0, 1, 1, 0);
    world.EndConstruction();
    // Motion and a nonzero force are set before the first frame so that its lock has something to
    // clear; the first test reads this back through Stopped().
    move->motionActive = true;
    move->forwardForce = {1, 0, 0};
    Frame();  // the hub's first frame locks the player
  }
  // The capture lambda holds the fixture's `this`, so it must be removed before the fixture is
  // destroyed.
  void TearDown() override { Debug::SetCapture({}); }

  RayHit* Target(const char* name, Vector3 at) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLayer(kPlay);
    o->transform().SetPosition(at);
    o->AddComponent<SphereCollider>()->radius = 0.25f;
    RayHit* hit = o->AddComponent<RayHit>();
    // The listener keeps its own copy of the name, so it doesn't depend on how long the caller's
    // pointer stays valid.
    const std::string n = name;
    hit->Hit.AddListener([this, n] { hits.push_back(n); });
    return hit;
  }
  void Frame() { world.Frame(kDt); }
  // What the detector does: Call, then CallHard for a hard peck.
  void Peck(bool hard = false) {
    modes->CallPeck();
    if (hard) modes->CallPeckHard();
  }
  // Whether the walk animation was asked for since the last call.
  bool Walked() {
    const bool walked = bodyAnimator->IsTriggerSet("walk");
    bodyAnimator->ResetTrigger("walk");
    return walked;
  }
  // The numbers of the player's sounds played since the last call, as "7,8,".
  std::string Played() {
    std::string played;
    for (std::size_t i = 0; i < sound->audios.size(); ++i) {
      // A set sourceOut marks a sound as played. It is reset after reading, so the next call lists
      // only newer sounds.
      if (sound->audios[i].sourceOut) played += std::to_string(i) + ",";
      sound->audios[i].sourceOut.Reset();
    }
    return played;
  }
  // Whether StopMoving ran since the last call: motion off and the forces zeroed.
  bool Stopped() {
    const bool stopped = !move->motionActive && move->forwardForce == Vector3::Zero();
    // Motion is switched back on and the force restored so that the next StopMoving can be told
    // apart from this one. Later checks also see these values.
    move->motionActive = true;
    move->forwardForce = {1, 0, 0};
    return stopped;
  }
};

TEST_F(PlayerFixture, GameModeSwitchConfiguresRayStateAndLocomotion) {
  EXPECT_EQ(hub->gameMode, Modes::Locked);
  EXPECT_TRUE(caster->locked);
  EXPECT_EQ(modes->state, State::Locked);
  EXPECT_TRUE(Stopped());

  hub->ModeUpdate(Modes::Selection);
  EXPECT_FALSE(caster->locked);
  EXPECT_FLOAT_EQ(caster->maxLenght, 10);
  EXPECT_TRUE(caster->menuMode);
  EXPECT_EQ(modes->state, State::Selection);
  EXPECT_TRUE(Stopped());

  // Each value starts opposite to what Action should leave, so a reset that is skipped shows up.
  // The force of (1, 0, 0) checked below is the one the last Stopped() put back.
  move->motionActive = false;
  move->dead = move->isHover = move->isPlatform = move->isJumping = move->isDeflection = move->isSliding =
      move->isMomentum = move->isInvincible = move->isForward = true;
  hub->ModeUpdate(Modes::Action);
  EXPECT_FALSE(caster->locked);
  EXPECT_FLOAT_EQ(caster->maxLenght, 2);
  EXPECT_FALSE(caster->menuMode);
  EXPECT_EQ(modes->state, State::Walk);
  EXPECT_FALSE(move->dead || move->isHover || move->isPlatform || move->isJumping || move->isDeflection ||
               move->isSliding || move->isMomentum || move->isInvincible || move->isForward);
  EXPECT_TRUE(move->motionActive);
  EXPECT_EQ(move->forwardForce, Vector3(1, 0, 0)) << "no StopMoving in action: the forces stay";
}

TEST_F(PlayerFixture, ReapplyingTheCurrentModeLeavesRunningRoutinesAlone) {
  hub->ModeUpdate(Modes::Action);
  modes->DoSlowMo();
  // No mode sets 7, so reading 2 afterwards proves that the ray settings were written again. The
  // freeze must survive because the action state doesn't change; a real state change would end it.
  caster->maxLenght = 7;
  hub->ModeUpdate(Modes::Action);
  EXPECT_FLOAT_EQ(caster->maxLenght, 2);  // ray settings re-applied
  EXPECT_TRUE(modes->slowmo);              // the freeze was not cut off
  EXPECT_EQ(Time::TimeScale(), 0);
}

// What a plain and a hard peck do in each action state, with a target in focus.
TEST_F(PlayerFixture, PeckTableByActionState) {
  struct Case {
    State state;
    bool hammerReady;
    bool hard;
    int hitsOnFocus;
    bool turboStarted;
    bool hammerStruck;
  };
  // In Walk the plain call delivers the hit and the hard call adds none; in Selection only the
  // hard call hits. With the hammer ready, the blow replaces the focus hit instead of adding to
  // it: the target is sqrt(1 + 2.25), about 1.8, from the root, inside the radius of 4, and is
  // still hit once.
  const Case cases[] = {
      {State::Walk, false, false, 1, false, false},      {State::Walk, false, true, 1, false, false},
      {State::Selection, false, false, 0, false, false}, {State::Selection, false, true, 1, false, false},
      {State::Turbo, false, false, 1, true, false},      {State::Hammer, false, false, 1, false, false},
      {State::Hammer, true, false, 1, false, true},      {State::Locked, false, true, 0, false, false},
  };
  Target("focus", {0, 1, 1.5f});
  hub->ModeUpdate(Modes::Action);
  Frame();
  ASSERT_TRUE(caster->hasTarget);
  caster->locked = true;  // keep the last sweep's result for every case
  for (const Case& c : cases) {
    hits.clear();
    modes->UpdateState(c.state, true);
    modes->hammerReady = c.hammerReady;
    // Clearing the force and discarding old sounds ties both checks to this case's peck; otherwise
    // the turbo case's dash would leak into the hammer cases.
    move->forwardForce = Vector3::Zero();
    Played();
    Peck(c.hard);
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_EQ(static_cast<int>(hits.size()), c.hitsOnFocus);
    EXPECT_EQ(move->forwardForce.z > 0, c.turboStarted) << "the locomotion's dash started";
    EXPECT_EQ(modes->turboOn, c.turboStarted);
    EXPECT_EQ(Played().find("8,") != std::string::npos, c.hammerStruck);
  }
}

TEST_F(PlayerFixture, WalkingPeckFillsTheRecordAndFlashesOrSteps) {
  RayHit* target = Target("bread", {0, 1, 1.5f});
  hub->ModeUpdate(Modes::Action);
  // A root away from the origin shows that callerPosition is really filled in and not left at
  // zero.
  root->transform().SetPosition({0, 0, 0.25f});
  Frame();
  Peck();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(target->caller.Get(), root);
  EXPECT_EQ(target->callerPosition, Vector3(0, 0, 0.25f));
  EXPECT_EQ(target->rayInfo.collider.Get(), caster->castInfo.collider.Get());
  EXPECT_FLOAT_EQ(target->rayStrenght, 10);
  EXPECT_TRUE(target->isAttack && target->force && target->isPick);
  EXPECT_EQ(target->damage, 1);
  EXPECT_TRUE(Walked());
  EXPECT_TRUE(move->isInvincible) << "the flash";
  EXPECT_FALSE(move->isForward);

  target->sceneObject().SetActive(false);
  Frame();
  Peck();
  EXPECT_TRUE(move->isForward) << "nothing in reach: one step";
  EXPECT_GT(move->forwardForce.z, 0);
  EXPECT_TRUE(Walked());
  // The step from the last peck is cleared, so a step under pitch lock would be noticed.
  move->isForward = false;
  move->forwardForce = Vector3::Zero();
  orient->pitchLock = true;
  Peck();
  EXPECT_FALSE(move->isForward) << "pitch lock: only the walk animation";
  EXPECT_TRUE(Walked());
}

TEST_F(PlayerFixture, FocusDestroyedBeforeThePeckIsSkipped) {
  RayHit* target = Target("bread", {0, 1, 1.5f});
  hub->ModeUpdate(Modes::Action);
  Frame();
  SceneObject::Destroy(&target->sceneObject());
  // This frame's sweep still finds the target, and the destruction completes after it. Locking the
  // ray then stops new sweeps, which would otherwise clear hasTarget and hide the case under test.
  Frame();
  caster->locked = true;
  Frame();  // hasTarget stays set from the last sweep, whose collider is gone now
  ASSERT_TRUE(caster->hasTarget);
  ASSERT_FALSE(move->isInvincible);
  Peck();
  EXPECT_TRUE(hits.empty());
  EXPECT_TRUE(move->isInvincible) << "still the flash of an attacking peck";
  EXPECT_FALSE(move->isForward);
}

TEST_F(PlayerFixture, TurboRunHitsTheAreaEachFrameThenReturnsToWalk) {
  Target("near", {0, 1, 1});
  // Only the area attack can reach this one: it is 3 ahead while the Action ray is 2 long, and 0.5
  // to the side, more than the cast radius plus its own, 0.2 + 0.25.
  Target("far", {0.5f, 1, 3});
  hub->ModeUpdate(Modes::Action);
  modes->UpdateState(State::Turbo, true);
  EXPECT_TRUE(modes->punch);
  EXPECT_TRUE(punchLogo->active);
  // With two targets the peck gives 2 hits at once and the next two frames 2 each, making 6. The
  // third frame reaches turboTime and ends the run before sweeping again. The dash force is 1 /
  // (3/64), about 21.3.
  move->turboTime = 3 * kDt;
  Peck();
  EXPECT_EQ(hits, (std::vector<std::string>{"near", "far"}));  // first area hits in the peck's frame
  EXPECT_TRUE(modes->turboOn && move->turboActive && move->isInvincible);
  EXPECT_FLOAT_EQ(move->forwardForce.z, move->turboDistance / move->turboTime) << "the locomotion's dash runs";
  EXPECT_EQ(Played(), "7,");
  EXPECT_TRUE(speedLines->ActiveSelf() && !speedLinesStop->Enabled()) << "the speed lines show";
  Peck();  // a peck during the run does nothing
  EXPECT_EQ(Played(), "");
  EXPECT_EQ(hits.size(), 2u);
  Frame();
  Frame();
  EXPECT_EQ(hits.size(), 6u);
  EXPECT_EQ(modes->state, State::Turbo);
  Frame();
  EXPECT_EQ(hits.size(), 6u);  // t reached turboTime: the run ended
  EXPECT_EQ(modes->state, State::Walk);
  EXPECT_FALSE(modes->turboOn || modes->punch || move->isInvincible || move->turboActive);
  EXPECT_FALSE(punchLogo->active);
  EXPECT_TRUE(speedLinesStop->Enabled()) << "the speed lines are closing";
}

TEST_F(PlayerFixture, TheTurboTimerStandsStillWhileAnExplosionFreezesTheGame) {
  Target("near", {0, 1, 1});
  hub->ModeUpdate(Modes::Action);
  modes->UpdateState(State::Turbo, true);
  move->turboTime = 3 * kDt;
  Peck();
  modes->DoSlowMo();
  // The limit of 100 makes a freeze that never ends fail instead of hanging. The state is checked
  // only while slowmo is still set, since the last pass is the frame that ends the freeze.
  int frozen = 0;
  while (modes->slowmo && frozen < 100) {
    Frame();
    ++frozen;
    if (modes->slowmo) {
      EXPECT_EQ(modes->state, State::Turbo) << "frozen frame " << frozen;
    }
  }
  EXPECT_EQ(frozen, 16) << "the whole freeze passed inside a run three frames long";
  // An unfrozen run of three frames would hit this single target 3 times, so more than 10 hits
  // must come from the frozen frames.
  EXPECT_GT(hits.size(), 10u) << "the run keeps sweeping while frozen";
  int after = 0;
  while (modes->state == State::Turbo && after < 10) {
    Frame();
    ++after;
  }
  EXPECT_EQ(modes->state, State::Walk);
  EXPECT_LE(after, 3) << "the run's own three frames of game time end it";
}

TEST_F(PlayerFixture, TurboRecordIsAnAttackWithPowerDamageAndNoPick) {
  RayHit* target = Target("pigeon", {0, 1, 1});
  hub->ModeUpdate(Modes::Action);
  modes->UpdateState(State::Turbo, true);
  Peck();
  EXPECT_EQ(target->caller.Get(), root);
  EXPECT_TRUE(target->isAttack && target->force);
  EXPECT_FALSE(target->isPick);
  // Turbo does 3 damage where a walking peck does 1.
  EXPECT_EQ(target->damage, 3);
  EXPECT_FLOAT_EQ(target->rayStrenght, 10);
}

TEST_F(PlayerFixture, HammerBlowStrikesByDecayedStrengthThenReturnsToWalk) {
  RayHit* close = Target("close", {1, 0, 0});
  // The targets lie at the root's height, below the aim ray at y = 1, and to the side or behind,
  // so a hit can come only from the blow. This one is inside the radius of 4, but 3.9 / 4 = 0.975
  // is past the curve's end at 0.9, so its strength is 0 and it is skipped.
  RayHit* edge = Target("edge", {0, 0, -3.9f});
  Target("beyond", {0, 0, 6});
  SceneObject* wave = SceneObject::Create("Wave", root);
  wave->SetActive(false);
  modes->hammerWave = wave;
  hub->ModeUpdate(Modes::Action);
  modes->UpdateState(State::Hammer, true);
  EXPECT_TRUE(kickLogo->active);
  modes->hammerDecay = ValueCurve::Linear(0, 1, 0.9f, 0);  // nothing at 90% of the reach or more
  modes->hammerReady = true;
  Peck();
  EXPECT_EQ(hits, std::vector<std::string>{"close"});
  EXPECT_TRUE(wave->ActiveSelf());
  // d = 1 of 4: decay(0.25) = 1 - 0.25 / 0.9.
  EXPECT_NEAR(close->rayStrenght, (1 - 0.25f / 0.9f) * 10 * 10, 1e-3);
  EXPECT_FALSE(close->isAttack || close->isPick);
  EXPECT_TRUE(close->force);
  EXPECT_EQ(close->damage, 3);
  // No ray is involved, so the record is built from positions: the point is the target's centre,
  // not its surface at 0.75, the normal points from the root to the target, and the collider stays
  // empty.
  EXPECT_EQ(close->rayInfo.point, Vector3(1, 0, 0));
  EXPECT_EQ(close->rayInfo.normal, Vector3(1, 0, 0));
  EXPECT_EQ(close->rayInfo.collider.Get(), nullptr);
  EXPECT_EQ(edge->damage, 0);
  EXPECT_EQ(Played(), "8,");
  EXPECT_EQ(modes->state, State::Hammer);
  Frame();
  EXPECT_EQ(modes->state, State::Walk);
  EXPECT_FALSE(modes->kick);
  EXPECT_FALSE(kickLogo->active);
}

TEST_F(PlayerFixture, FreezeStopsGameTimeForRealSecondsAndAStateChangeEndsIt) {
  hub->ModeUpdate(Modes::Action);
  modes->DoSlowMo();
  EXPECT_TRUE(modes->slowmo);
  EXPECT_EQ(Time::TimeScale(), 0);
  // The handle is kept for comparison: an equal one later means the second DoSlowMo started no new
  // bend, a different one means the next freeze did.
  const Routine bend = pitch->pitchRoutine;
  EXPECT_TRUE(bend.IsRunning()) << "the freeze bends the pitch";
  EXPECT_EQ(logs.back(), "P L A Y E R : slowmo");
  modes->DoSlowMo();  // already freezing: nothing new
  EXPECT_EQ(pitch->pitchRoutine, bend);
  // 0.25 real seconds of 1/64 s frames: the first subtraction happens as the freeze starts.
  int frames = 0;
  while (modes->slowmo && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 16);
  EXPECT_EQ(Time::TimeScale(), 1);

  modes->DoSlowMo();
  modes->UpdateState(State::Hammer, false);
  EXPECT_FALSE(modes->slowmo);
  EXPECT_EQ(Time::TimeScale(), 1);
  modes->DoSlowMo();  // freezes again
  EXPECT_EQ(Time::TimeScale(), 0);
  EXPECT_NE(pitch->pitchRoutine, bend) << "a new bend";
}

TEST_F(PlayerFixture, ForcePositionMovesTheRootWithItsColliderOffAndLogsTheMove) {
  CharacterController* controller = root->AddComponent<CharacterController>();
  std::vector<std::string> moves;
  // It starts true so that the check fails if nothing is logged. The new capture replaces the
  // fixture's and samples the collider at the moment of the log call, in the middle of the move.
  bool controllerOnWhileLogging = true;
  Debug::SetCapture([&](long, LogLevel, std::string_view m) {
    moves.emplace_back(m);
    controllerOnWhileLogging = controller->Enabled();
  });
  const Quaternion facing = Quaternion::Euler(0, 90, 0);
  hub->ForcePosition({3, 0.5f, -2}, facing);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].rfind("S C E N E = player Moved  ", 0), 0u) << moves[0];
  EXPECT_NE(moves[0].find("3.00, 0.50, -2.00"), std::string::npos) << moves[0];
  EXPECT_FALSE(controllerOnWhileLogging) << "the collider is off while the root is placed";
  EXPECT_TRUE(controller->Enabled());
  EXPECT_EQ(root->transform().Position(), Vector3(3, 0.5f, -2));
  EXPECT_LT(Quaternion::Angle(root->transform().Rotation(), facing), 0.01f);
}

TEST_F(PlayerFixture, LaterHubIsDestroyedWithoutLockingTheLiveOne) {
  hub->ModeUpdate(Modes::Action);
  SceneObject* copy = SceneObject::Create("Player2");
  // The copy is given the live player's ray, so if it ran its own first-frame lock before being
  // destroyed, `caster->locked` would turn true.
  copy->AddComponent<PlayerManager>()->ray = caster;
  Frame();
  EXPECT_EQ(PlayerManager::Instance(), hub);
  EXPECT_FALSE(caster->locked);
  EXPECT_EQ(world.Find("Player2"), nullptr);
  EXPECT_TRUE(root->IsPersistent());
}

}  // namespace
}  // namespace peck
