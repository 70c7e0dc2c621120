// The motion states around hits and modes: the selection state's head follow, attacks on an invincible
// body, the invincibility flash, and stopping and restarting the motion.
#include <gtest/gtest.h>

#include "platform/Time.h"
#include "platform/animation/Animator.h"
#include "player/PlayerAnimations.h"
#include "player/PlayerMovement.h"
#include "player/locomotion/LocomotionLevel.h"

namespace peck {
namespace {

using namespace peck::testing;
using State = PlayerMode::PlayerState;

constexpr int kDeflectionSound = 6;

TEST_F(LocomotionLevel, InTheSelectionStateTheBodyFollowsTheHeadEvenInTheAir) {
  Place({0, 4, 0});
  // Place puts the body and the rig's origin at the same spot, so this head offset leaves a gap of
  // 3 m along x for the follow to close.
  driver->next.head.position = {3, kHeadHeight, 0};
  mode->UpdateState(State::Selection, true);
  Frames(1);
  ASSERT_FALSE(controller->isGrounded());
  EXPECT_FALSE(move->isAir) << "the selection state never counts as airborne";
  EXPECT_GT(Feet().x, 0.01f) << "moved toward the head while falling";
  EXPECT_NEAR(move->offsetToHead.y, 0, 1e-6f);

  // The same fall while walking: no follow off the ground.
  Place({0, 4, 0});
  // The scripted head still stands 3 m to the side, so the state is all that differs from the
  // first half.
  mode->UpdateState(State::Walk, true);
  Frames(1);
  ASSERT_FALSE(controller->isGrounded());
  EXPECT_NEAR(Feet().x, 0, 1e-4f);
}

TEST_F(LocomotionLevel, AnAttackOnAnInvincibleBodyPushesItButNeitherDeflectsNorFlashes) {
  AudioElement& deflection = sound->audios.at(kDeflectionSound);
  Animator* body = hub->anim->body.Get();
  ASSERT_NE(body, nullptr);
  struct Case {
    const char* name;
    bool invincible;
  };
  for (const Case c : {Case{"invincible", true}, Case{"vulnerable", false}}) {
    SCOPED_TRACE(c.name);
    hub->ModeUpdate(PlayerManager::GameModes::Action);
    Frames(30);
    // The trigger and the volume are cleared before the attack, so what is read afterwards comes
    // from this CallJump; -1 marks a sound that has not played, as a played one reads 0 or more.
    body->ResetTrigger("hit");
    deflection.volumeOut = -1;
    move->isInvincible = c.invincible;
    move->CallJump({0, 20, 0}, true);
    EXPECT_TRUE(move->isJumping);
    EXPECT_EQ(move->jumpForce, Vector3(0, 20, 0));
    EXPECT_EQ(move->isDeflection, !c.invincible);
    EXPECT_EQ(body->IsTriggerSet("hit"), !c.invincible);
    EXPECT_EQ(deflection.volumeOut >= 0, !c.invincible);
    Frames(1);
    EXPECT_FALSE(move->isJumping);
  }
}

// At half scale a frame adds 1/144 s to the clock, which is the tolerance allowed; a flash timed
// in unscaled seconds would end at half of invincibleTime.
TEST_F(LocomotionLevel, TheInvincibilityFlashLastsInvincibleTimeInScaledSeconds) {
  move->CallInvincibleFlash();
  ASSERT_TRUE(move->isInvincible);
  Time::SetTimeScale(0.5f);
  const double start = Time::TimeSinceStart();
  // The cap turns a flash that never ends into a failure instead of a hang; 100 frames cover about
  // 0.69 scaled seconds, so invincibleTime has to stay below that.
  int frames = 0;
  while (move->isInvincible && frames++ < 100) Frames(1);
  Time::SetTimeScale(1);
  EXPECT_NEAR(Time::TimeSinceStart() - start, move->invincibleTime, 0.5 * kDt + 1e-4);
}

TEST_F(LocomotionLevel, StoppedMotionKeepsTheBodyStillUntilStartedAgain) {
  mode->CallPeck();
  Frames(2);
  ASSERT_TRUE(move->isForward);
  move->StopMoving();
  EXPECT_EQ(move->forwardForce, Vector3::Zero());
  EXPECT_FALSE(move->isForward);
  // Taken after the stop, so the two frames of the step already made do not count as drift.
  const Vector3 stopped = Feet();
  move->CallJump({0, 10, 0}, false);
  Frames(10);
  EXPECT_NEAR(Vector3::Distance(Feet(), stopped), 0, 1e-3f) << "the composed move is not applied";
  EXPECT_EQ(move->jumpForce, Vector3::Zero()) << "no gravity while stopped";

  // The jump given while stopped was zeroed, so a new one is needed; 10 m/s over 5 frames is about
  // 0.69 m before gravity, well above the 0.2 m asked for.
  move->StartMoving();
  move->CallJump({0, 10, 0}, false);
  Frames(5);
  EXPECT_GT(Feet().y, stopped.y + 0.2f);
}

}  // namespace
}  // namespace peck
