// Walking by pecking on the test level: one step, the slope slide and its fade, short and long times off
// the ground with the landing sound, the death box, and a short smooth time on a ground push.
#include "player/PlayerMovement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/ExtensionMethods.h"
#include "flow/SceneSetup.h"
#include "player/locomotion/LocomotionLevel.h"

namespace peck {
namespace {

using namespace peck::testing;

TEST_F(LocomotionLevel, OnePeckAtNothingStepsAboutStepDistanceInAboutStepTimeThenStops) {
  const Vector3 start = Feet();
  ASSERT_TRUE(controller->isGrounded());
  mode->CallPeck();
  ASSERT_TRUE(move->isForward);
  EXPECT_EQ(rig->transform().Parent(), &player->transform()) << "the rig rides along during the step";

  int stepFrames = 0;
  while (move->isForward && stepFrames < 100) {
    Frames(1);
    ++stepFrames;
  }
  const Vector3 stepped = Feet();
  const float perFrame = move->stepDistance / move->stepTime * kDt;
  EXPECT_NEAR(stepped.z - start.z, move->stepDistance, perFrame + 0.05f);
  EXPECT_NEAR(stepFrames * kDt, move->stepTime, 2 * kDt);
  EXPECT_NEAR(stepped.x, start.x, 1e-3f);

  Frames(36);
  EXPECT_NEAR(Vector3::Distance(Feet(), stepped), 0, 0.01f) << "stops dead on the ground";
  EXPECT_FALSE(move->isMomentum);
  EXPECT_EQ(rig->transform().Parent(), nullptr) << "detached when the momentum ended";
  EXPECT_NEAR(Head().Position().z, Feet().z, 0.01f) << "the head came along";
  EXPECT_NEAR(Feet().y, 0, 0.03f);
}

TEST_F(LocomotionLevel, TheTurboDashRunsTurboDistanceInTurboTimeAndTheHeadComesAlong) {
  move->turboActive = true;
  move->CallTurbo();
  int frames = 0;
  while (move->turboActive && frames < 200) {
    Frames(1);
    ++frames;
  }
  EXPECT_NEAR(frames * kDt, move->turboTime, 2 * kDt);
  Frames(72);
  const float perFrame = move->turboDistance / move->turboTime * kDt;
  EXPECT_NEAR(Feet().z, move->turboDistance, perFrame + 0.05f) << "and stays there";
  EXPECT_EQ(rig->transform().Parent(), nullptr);
  EXPECT_NEAR(Head().Position().z, Feet().z, 0.01f);
}

TEST_F(LocomotionLevel, TheStepIsClimbed) {
  Place({-8, 0, 0});
  Frames(5);
  mode->CallPeck();
  Frames(30);
  EXPECT_NEAR(Feet().y, 0.2f, 0.03f);
  EXPECT_GT(Feet().z, 4.5f);
}

TEST_F(LocomotionLevel, ASlopeInTheSlidingRangeSlidesAtTheRemappedSpeedAndTheSlideFadesOffIt) {
  // The head stays where the body started; without the follow the slide is seen alone.
  move->headFollowSpeed = 0;
  Place({8, 2.55f, 19.875f});
  Frames(10);
  ASSERT_TRUE(move->isSliding);
  EXPECT_EQ(move->currentSlope, 30);
  const float speed = ExtensionMethods::Remap(30, move->slideMin, move->slideMax, move->slideMinSpeed,
                                              move->slideMaxSpeed);
  EXPECT_NEAR(move->slopespeed, speed, 1e-4f);
  EXPECT_NEAR(move->slopeForce.Magnitude(), speed, 1e-3f);
  EXPECT_LT(move->slopeForce.z, 0) << "downhill is -z";
  EXPECT_LT(move->slopeForce.y, 0);

  const Vector3 before = Feet();
  Frames(36);
  EXPECT_NEAR(Vector3::Distance(Feet(), before), speed * 36 * kDt, 0.1f);
  EXPECT_LT(Feet().z, before.z);

  int frames = 0;
  while (Feet().z > 15 && frames++ < 600) Frames(1);
  while (move->isSliding && frames++ < 600) Frames(1);
  ASSERT_FALSE(move->isSliding) << "left the slope";
  ASSERT_GT(move->slopeForce.Magnitude(), 0.5f);
  for (int i = 0; i < 10; ++i) {
    const float was = move->slopeForce.Magnitude();
    Frames(1);
    ASSERT_FALSE(move->isSliding);
    EXPECT_NEAR(move->slopeForce.Magnitude(), was * (1 - move->slopeDecay * kDt), 1e-4f) << "frame " << i;
  }
}

// Frames off the ground and what the landing sound is given. The landing element is set so that its
// volume reads back the value it was played with.
TEST_F(LocomotionLevel, FramesOffTheGroundSetAirFromTheSecondAndTheLandingSoundCarriesTheirCount) {
  AudioElement& landing = sound->audios.at(kLandingSound);
  landing.volumeByValue = true;
  landing.randomizeVolume = false;
  landing.valueMin = 0;
  landing.valueMax = 1000;
  landing.volume = 500;
  landing.volumeRange = 1000;
  controller->stepOffset = 0.1f;  // below the step's 0.2 m: the capsule does not follow it down

  struct Case {
    const char* name;
    Vector3 start;
    bool peck;
  };
  const Case cases[] = {
      // The stride's third frame ends with the capsule clear of the step's edge, 0.2 m above the ground,
      // farther down than the capsule follows a step; the next frame's floor ray reaches the ground.
      {"striding off the step", {-8, 0.2f, 6.42f}, true},
      {"dropped from a metre", {0, 1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.start);
    if (c.peck) mode->CallPeck();
    int offGround = 0, plays = 0;
    float played = -1;
    bool air = false;
    for (int i = 0; i < 120; ++i) {
      landing.volumeOut = -1;
      Frames(1);
      if (landing.volumeOut >= 0) {
        ++plays;
        played = landing.volumeOut;
      }
      air = air || move->isAir;
      if (!controller->isGrounded()) ++offGround;
    }
    ASSERT_GE(offGround, 1);
    EXPECT_EQ(plays, 1);
    EXPECT_FLOAT_EQ(played, static_cast<float>(offGround));
    EXPECT_EQ(air, offGround >= 2);
    if (c.peck) {
      EXPECT_EQ(offGround, 1);
    } else {
      EXPECT_GE(offGround, 2);
    }
  }
}

TEST_F(LocomotionLevel, LeavingTheDeathBoxReportsDeathOnceUntilTheFlagsAreCleared) {
  SceneSetup* setup = SceneObject::Create("Setup")->AddComponent<SceneSetup>();
  hub->ui = nullptr;  // no fader: its closing fade would lock the player, which is not under test here
  int reports = 0;
  bool rigLeft = false;
  auto run = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Frames(1);
      if (setup->set) {
        ++reports;
        rigLeft = rig->transform().Parent() == nullptr;
      }
      setup->set = false;
    }
  };
  Place({17, 0.5f, 0});  // beyond the ground's edge, inside the box
  run(150);
  EXPECT_LT(Feet().y, move->DeathPlaneNeg.y);
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(move->dead);
  EXPECT_TRUE(rigLeft) << "the rig is let go at the report";

  Place({0, 0, 0});
  run(10);
  Place({17, 0.5f, 0});
  run(150);
  EXPECT_EQ(reports, 1) << "dead is still set";

  hub->ModeUpdate(PlayerManager::GameModes::Action);
  run(1);
  EXPECT_EQ(reports, 2) << "cleared by the action mode, still outside";
}

// With a smooth time this short at 72 frames a second the decay step's factor is below -1: a push along
// the ground must fade, not flip and grow.
TEST_F(LocomotionLevel, AGroundPushWithAShortSmoothTimeFadesWithoutTurningBack) {
  move->slopeDecay = 0.1f;
  move->headFollowSpeed = 0;  // the head would pull the body back
  const float startX = Feet().x;
  move->CallJump({5, 0, 0}, false);
  float furthest = startX;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    EXPECT_GE(move->jumpForce.x, 0) << "frame " << i;
    EXPECT_GE(Feet().x, furthest - 1e-3f) << "frame " << i;
    furthest = Mathf::Max(furthest, Feet().x);
  }
  EXPECT_NEAR(move->jumpForce.x, 0, 1e-4f);
}

// A fade rate so high that one frame's fraction passes 1 ends the slide at zero instead of reversing it.
TEST_F(LocomotionLevel, ASlideFadingFasterThanAFrameStopsAtZero) {
  move->slopeDecay = 3 / kDt;
  move->slopeForce = {0, 0, -2};
  Frames(1);
  EXPECT_FALSE(move->isSliding);
  EXPECT_EQ(move->slopeForce, Vector3::Zero());
}

TEST_F(LocomotionLevel, AHoverSourceLiftsTheBodyMoreTheCloserItIsAndOneWithoutReachGivesNoLift) {
  SceneObject* source = SceneObject::Create("HoverSource");
  source->transform().SetPosition({0, 3, 0});
  move->CallHover(source, 5, 4);
  move->isHover = true;
  Frames(1);
  EXPECT_TRUE(move->isAir);
  EXPECT_NEAR(move->hoverForce.y, 5 * (1 - move->truedistance / 4), 1e-3f);
  Frames(30);
  EXPECT_GT(Feet().y, 0.3f) << "lifted";

  move->CallHover(source, 5, 0);
  Frames(1);
  EXPECT_TRUE(std::isfinite(move->distance));
  EXPECT_TRUE(std::isfinite(Feet().y));
  EXPECT_NEAR(Mathf::Abs(move->hoverForce.y), 0, move->wobbleIntensity + 1e-4f) << "only the wobble";

  SceneObject::Destroy(source);
  Frames(2);
  EXPECT_EQ(move->hoverForce, Vector3::Zero()) << "a destroyed source stops the lift";
}

}  // namespace
}  // namespace peck
