// The head rig on the test level: snap turns, the wall guard, the knock-back of hits and the head pitch
// locks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Time.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/rendering/Renderer.h"
#include "player/HeadCollision.h"
#include "player/OrientationManager.h"
#include "player/PlayerAnimations.h"
#include "player/PlayerHit.h"
#include "player/RayHit.h"
#include "player/SnapTurn.h"
#include "ui/UI_PlayerFader.h"
#include "player/locomotion/LocomotionLevel.h"

namespace peck {
namespace {

using namespace peck::testing;
using Modes = PlayerManager::GameModes;
using State = PlayerMode::PlayerState;

float Yaw(const Transform& t) { return Mathf::Repeat(t.EulerAngles().y + 180, 360) - 180; }

// The cover of the rig's fader: which clip it last played, whether that still plays, and whether it shows.
struct Cover {
  const AnimationClip* clip;
  bool playing;
  bool shown;
  friend bool operator==(const Cover&, const Cover&) = default;
};
Cover CoverOf(const UI_PlayerFader& fader) {
  return {fader.anim->CurrentClip(), fader.anim->IsPlaying(), fader.rend->IsShown()};
}
constexpr int kFadeFrames = 37;  // a 0.5 s fade clip at 72 frames a second, and the frame that ends it

// The rig names its neighbours by bare object ids; each takes the component of the field's type there.
TEST_F(LocomotionLevel, TheRigWiresTheHubAndTheActionModesToTheirNeighbours) {
  EXPECT_EQ(hub->move.Get(), move);
  EXPECT_EQ(hub->sound.Get(), sound);
  EXPECT_EQ(hub->anim.Get(), player->transform().Find("Body")->sceneObject().GetComponent<PlayerAnimations>());
  EXPECT_NE(hub->anim.Get(), nullptr);
  EXPECT_EQ(hub->cameraFollow.Get(), rig) << "taken from the rig's instance on the first frame";
  EXPECT_EQ(mode->orient.Get(), Head().sceneObject().GetComponent<OrientationManager>());
  EXPECT_NE(mode->orient.Get(), nullptr);
  EXPECT_EQ(move->playerController.Get(), controller);
  EXPECT_EQ(move->cameraFollow.Get(), rig);
}

TEST_F(LocomotionLevel, PlacingThePlayerBringsTheRigAlongAndALaterRigGivesWay) {
  hub->ForcePosition({3, 0, 7}, Quaternion::Identity());
  EXPECT_FALSE(rig->headInPosition);
  EXPECT_EQ(rig->transform().Position(), Feet());
  rig->TeleportCameraToPlayer();
  EXPECT_TRUE(rig->headInPosition);

  SceneObject* copy = SceneObject::Create("SecondRig");
  copy->AddComponent<Camera6DOF>();
  Frames(1);
  EXPECT_EQ(Camera6DOF::Instance(), rig);
  EXPECT_EQ(world.Find("SecondRig"), nullptr);
  EXPECT_TRUE(rig->sceneObject().IsPersistent());
}

TEST_F(LocomotionLevel, SnapTurnsEveryTurnRateWhileHeldAndAtOnceAfterAReleaseToZero) {
  SnapTurn* snap = rig->GetComponent<SnapTurn>();
  ASSERT_NE(snap, nullptr);
  driver->next.head.position = {0.3f, kHeadHeight, 0};  // the head off the rig's origin: the turn's pivot
  Frames(2);
  const Vector3 head = Head().Position();

  // Held right: a turn at once, then one each time turnRate has passed.
  std::vector<double> turns;
  float yaw = Yaw(rig->transform());
  driver->next.thumbstick = {1, 0};
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    const float now = Yaw(rig->transform());
    if (Mathf::Abs(Mathf::DeltaAngle(yaw, now)) > 1) {
      EXPECT_NEAR(Mathf::DeltaAngle(yaw, now), 45, 1e-3f);
      turns.push_back(Time::TimeSinceStart());
    }
    yaw = now;
  }
  ASSERT_EQ(turns.size(), 3u) << "1.25 s held";
  for (std::size_t i = 1; i < turns.size(); ++i) {
    EXPECT_GE(turns[i] - turns[i - 1], snap->turnRate);
    EXPECT_LT(turns[i] - turns[i - 1], snap->turnRate + 1.5 * kDt);
  }
  EXPECT_NEAR(Vector3::Distance(Head().Position(), head), 0, 1e-3f) << "turned about the head";

  // A stick between the thresholds but not at 0 neither turns nor re-arms; exactly 0 re-arms at once.
  struct Step {
    const char* name;
    float x;
    float turn;
  };
  const Step steps[] = {
      {"half way left", -0.3f, 0}, {"left past the threshold, too soon", -1, 0},
      {"let go to 0", 0, 0},       {"left again", -1, -45},
      {"let go to 0", 0, 0},       {"right at once", 1, 45},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const float before = Yaw(rig->transform());
    driver->next.thumbstick = {s.x, 0};
    Frames(1);
    EXPECT_NEAR(Mathf::DeltaAngle(before, Yaw(rig->transform())), s.turn, 1e-3f);
  }
}

TEST_F(LocomotionLevel, TheWallGuardBlacksOutOnceAndTheNextTriggerExitGivesTheViewBack) {
  HeadCollision* guard = rig->transform().Find("Head/WallGuard")->sceneObject().GetComponent<HeadCollision>();
  ASSERT_NE(guard, nullptr);
  UI_PlayerFader* fader = guard->fade.Get();
  ASSERT_NE(fader, nullptr) << "the rig wires the guard to its fader";

  // A second wall and a volume of another layer around the same spot.
  auto box = [&](const char* name, const char* layer, bool trigger) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLayer(world.LayerIndex(layer));
    o->transform().SetPosition({0, 1.5f, 35});
    BoxCollider* b = o->AddComponent<BoxCollider>();
    b->size = {2, 3, 2};
    b->isTrigger = trigger;
    return o;
  };
  box("SecondWall", "Walls", false);
  SceneObject* zone = box("Zone", "Default", true);

  hub->ModeUpdate(Modes::Selection);  // in a menu
  Place({0, 0, 34});  // the body just in front of the wall
  rig->transform().SetPosition({0, 0, 35});  // the head inside it
  Frames(4);
  EXPECT_TRUE(guard->blackedOut);
  EXPECT_EQ(CoverOf(*fader), (Cover{fader->inClip, true, true}));
  EXPECT_EQ(hub->gameMode, Modes::Locked);
  EXPECT_EQ(mode->state, State::Locked);
  Frames(kFadeFrames);
  EXPECT_EQ(CoverOf(*fader), (Cover{fader->inClip, false, true})) << "two walls entered, one fade: closed, resting";

  zone->SetActive(false);  // leaving any volume ends the black-out
  Frames(2);
  EXPECT_FALSE(guard->blackedOut);
  EXPECT_EQ(CoverOf(*fader), (Cover{fader->outClip, true, true}));
  EXPECT_EQ(hub->gameMode, Modes::Action) << "whatever mode was current before the wall";
  EXPECT_EQ(mode->state, State::Walk);

  rig->transform().SetPosition({0, 0, 30});  // leaving the walls: nothing more to give back
  Frames(kFadeFrames);
  EXPECT_EQ(CoverOf(*fader), (Cover{fader->outClip, false, false})) << "one opening fade";
}

// The match can end while a kick holds the head in a wall: the match screen puts the player in the selection
// mode during the black-out, and leaving the wall keeps that mode, so its buttons can be pecked.
TEST_F(LocomotionLevel, AMenuThatCameUpDuringTheBlackOutKeepsItsModeAfterTheWall) {
  HeadCollision* guard = rig->transform().Find("Head/WallGuard")->sceneObject().GetComponent<HeadCollision>();
  ASSERT_NE(guard, nullptr);
  Place({0, 0, 34});
  rig->transform().SetPosition({0, 0, 35});  // the head inside the wall, in the action mode
  Frames(4);
  ASSERT_TRUE(guard->blackedOut);
  ASSERT_EQ(hub->gameMode, Modes::Locked);
  Frames(kFadeFrames);
  hub->ModeUpdate(Modes::Selection);  // the match screen comes up
  rig->transform().SetPosition({0, 0, 33});
  Frames(2);
  EXPECT_FALSE(guard->blackedOut);
  EXPECT_EQ(hub->gameMode, Modes::Selection);
  EXPECT_EQ(mode->state, State::Selection);
  Frames(kFadeFrames);
  EXPECT_EQ(hub->gameMode, Modes::Selection) << "the opening fade's end changes nothing";
  EXPECT_EQ(CoverOf(*guard->fade.Get()), (Cover{guard->fade.Get()->outClip, false, false}));
}

// A guard switched off inside a wall hears no exit from it; back on and through a wall again, leaving that
// wall gives the view back.
TEST_F(LocomotionLevel, AWallGuardSwitchedOffInsideAWallRecoversOnTheNextWall) {
  Transform* guardObject = rig->transform().Find("Head/WallGuard");
  HeadCollision* guard = guardObject->sceneObject().GetComponent<HeadCollision>();
  UI_PlayerFader* fader = guard->fade.Get();
  ASSERT_NE(fader, nullptr);

  Place({0, 0, 34});
  rig->transform().SetPosition({0, 0, 35});
  Frames(4);
  ASSERT_TRUE(guard->blackedOut);
  guardObject->sceneObject().SetActive(false);
  Frames(2);
  rig->transform().SetPosition({0, 0, 30});
  guardObject->sceneObject().SetActive(true);
  Frames(4);
  EXPECT_TRUE(guard->blackedOut) << "no exit was heard";

  rig->transform().SetPosition({0, 0, 35});
  Frames(4);
  rig->transform().SetPosition({0, 0, 30});
  Frames(4);
  EXPECT_FALSE(guard->blackedOut);
  EXPECT_EQ(hub->gameMode, Modes::Action);
  Frames(3 * kFadeFrames);  // the closing fade, then the opening one
  EXPECT_EQ(CoverOf(*fader), (Cover{fader->outClip, false, false}));

  // Switched off and on again while inside: leaving the wall still gives the view back.
  rig->transform().SetPosition({0, 0, 35});
  Frames(4);
  ASSERT_TRUE(guard->blackedOut);
  guardObject->sceneObject().SetActive(false);
  Frames(2);
  guardObject->sceneObject().SetActive(true);
  Frames(2);
  rig->transform().SetPosition({0, 0, 30});
  Frames(4);
  EXPECT_FALSE(guard->blackedOut);
  Frames(3 * kFadeFrames);
  EXPECT_EQ(CoverOf(*fader), (Cover{fader->outClip, false, false}));
}

TEST_F(LocomotionLevel, HitsPushAsTheirNormalStrengthAndAttackSay) {
  RayHit* record = player->GetComponent<RayHit>();
  ASSERT_NE(record, nullptr);
  struct Case {
    const char* name;
    Vector3 normal;
    float strength;
    bool attack;
    float weight;
    bool invincible;
    Vector3 push;
  };
  // Defaults: verticalJumpFactor 2, enemyAttackMultiplier 4, vertical jump of attacks 20..60.
  const Case cases[] = {
      {"plain hit", {1, 1, 0}, 10, false, 1, false, {7.0711f, 14.1421f, 0}},
      {"plain hit on a heavier body", {1, 1, 0}, 10, false, 2, false, {3.5355f, 7.0711f, 0}},
      {"plain hit with no normal", {0, 0, 0}, 10, false, 1, false, {0, 0, 0}},
      {"attack lifted to the least jump", {1, 1, 0}, 10, true, 1, false, {28.2843f, 20, 0}},
      {"attack inside the range", {0, 1, 1}, 40, true, 1, false, {0, 56.5685f, 113.1371f}},
      {"attack held to the highest jump", {0, 1, 0}, 50, true, 1, false, {0, 60, 0}},
      {"attack on a heavier body", {1, 1, 0}, 10, true, 2, false, {14.1421f, 10, 0}},
      {"attack on an invincible body", {1, 1, 0}, 10, true, 1, true, {28.2843f, 20, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hub->ModeUpdate(Modes::Action);  // clears the previous jump and deflection
    move->weight = c.weight;
    move->isInvincible = c.invincible;
    RaycastHit info;
    info.normal = c.normal;
    record->SetRayHit(nullptr, info, c.strength, c.attack, true, 1, false);
    logs.clear();
    record->Hit.Invoke();
    EXPECT_NEAR(move->jumpForce.x, c.push.x, 1e-3f);
    EXPECT_NEAR(move->jumpForce.y, c.push.y, 1e-3f);
    EXPECT_NEAR(move->jumpForce.z, c.push.z, 1e-3f);
    EXPECT_TRUE(move->isJumping);
    EXPECT_EQ(move->isDeflection, c.attack && !c.invincible);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind("PLAYER HIT: js- (", 0), 0u) << logs[0];
    Frames(1);
  }
  EXPECT_EQ(logs.back(), "PLAYER HIT: js- (28.28, 20.00, 0.00)  dir*str- (7.07, 7.07, 0.00)  atk- True");
}

TEST_F(LocomotionLevel, APeckWhileDeflectedDoesNotStep) {
  RayHit* record = player->GetComponent<RayHit>();
  RaycastHit info;
  info.normal = {0, 1, 0};  // straight up: the least jump of an attack, 20 m/s, lands where it started
  record->SetRayHit(nullptr, info, 10, true, true, 1, false);
  record->Hit.Invoke();
  Frames(2);
  ASSERT_TRUE(move->isDeflection);
  ASSERT_TRUE(move->isAir);
  mode->CallPeck();
  EXPECT_FALSE(move->isForward);

  int frames = 0;
  while (move->isDeflection && frames++ < 600) Frames(1);
  ASSERT_FALSE(move->isDeflection) << "landed";
  mode->CallPeck();
  EXPECT_TRUE(move->isForward);
}

TEST_F(LocomotionLevel, HeadPitchLocksTheStepAndArmsTheHammerOnTheGround) {
  OrientationManager* orient = Head().sceneObject().GetComponent<OrientationManager>();
  ASSERT_NE(orient, nullptr);
  struct Case {
    const char* name;
    float pitch;  // degrees, positive looks down
    bool lock, floor;
  };
  const Case cases[] = {
      {"level", 0, false, false},
      {"30 down", 30, false, false},
      {"50 down", 50, false, true},
      {"85 down", 85, true, true},
      {"75 up", -75, true, true},  // looking up keeps the floor look of before
  };
  mode->UpdateState(State::Hammer, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver->next.head.rotation = Quaternion::Euler(c.pitch, 0, 0);
    Frames(1);
    EXPECT_EQ(orient->pitchLock, c.lock);
    EXPECT_EQ(orient->hammerFloor, c.floor);
    EXPECT_EQ(mode->hammerReady, c.floor) << "grounded";
  }

  driver->next.head.rotation = Quaternion::Euler(50, 0, 0);
  Frames(1);
  ASSERT_TRUE(mode->hammerReady);
  move->CallJump({0, 6, 0}, false);
  Frames(1);
  EXPECT_FALSE(orient->lookingFloorGrounded);
  EXPECT_FALSE(mode->hammerReady) << "in the air";

  // A walking peck with the head tilted too far does not step.
  mode->UpdateState(State::Walk, true);
  int frames = 0;
  while (move->isAir && frames++ < 200) Frames(1);
  driver->next.head.rotation = Quaternion::Euler(85, 0, 0);
  Frames(1);
  mode->CallPeck();
  EXPECT_FALSE(move->isForward);
}

}  // namespace
}  // namespace peck
