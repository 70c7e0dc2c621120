/*
 * Moves the player's body by gathering separate pushes and handing their sum to the character
 * controller once per frame. Steps, jumps, dashes and hover sources come in as calls that set
 * forces and flags or start routines; OnFrame then updates each push in a fixed order and makes
 * the move. The steps share isAir, set at the start of the frame, and hitNormal, taken from the
 * controller's contacts. The camera rig is hung under the body for steps, dashes and flight, and
 * released when the forward momentum ends.
 */
#include "player/PlayerMovement.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "common/ExtensionMethods.h"
#include "environment/MovingPlatform.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/rendering/Camera.h"
#include "player/Camera6DOF.h"
#include "player/PlayerAnimations.h"
#include "player/PlayerManager.h"
#include "player/PlayerMode.h"
#include "ui/PlayerUI.h"
#include "ui/UI_FlashScreen.h"

namespace peck {

namespace {

constexpr int kDeflectionSound = 6;
constexpr int kLandingSound = 9;
// Reach of the downward ray that OnControllerColliderHit casts from near the contact point.
constexpr float kContactRayLength = 0.2f;

// One step of the critically damped smoothing toward zero in which the force is the smoothing velocity.
// The factor turns negative once ω(1 + ω)dt exceeds 1 (short smooth times or long frames) and then flips
// and grows the force frame by frame; a decay toward zero never passes zero, so it stops at zero there.
Vector3 DecayStep(Vector3 f, float smoothTime, float dt) {
  // The lower limit keeps a smooth time of 0 from dividing by zero.
  const float t = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / t;
  const float x = omega * dt;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  // With smoothTime 1 and dt 0.02, omega is 2 and the factor is 0.88 × 0.961, about 0.85. With
  // smoothTime 0.2, omega is 10 and the bracket is 1 − 2.2, so the force stops at zero.
  const float factor = (1.0f - omega * (1.0f + omega) * dt) * e;
  return f * Mathf::Max(0.0f, factor);
}
}  // namespace

// ---- Moments ----

void PlayerMovement::OnCreate() { inv.seconds = invincibleTime; }

void PlayerMovement::OnFirstFrame() {
  Camera* main = Camera::Main();
  // Without a main camera the reference is empty and MoveToHeadPosition does nothing.
  headPosition = main ? &main->sceneObject() : nullptr;
}

void PlayerMovement::OnFrame() {
  const float dt = Time::DeltaTime();
  // This comes first because the slope, momentum and gravity steps read the isAir it sets.
  AirTest();
  SlopeTest(dt);
  MoveToHeadPosition(dt);
  if (isForward) ForwardMotion(dt);
  // A step that runs out in ForwardMotion sets isMomentum, so its momentum is handled in the same
  // frame.
  if (isMomentum) ForwardDecay(dt);
  if (isHover && hoverTransform.Get()) Hover();
  else hoverForce = Vector3::Zero();
  if (isPlatform) Platform();
  else platformForce = Vector3::Zero();
  GravityDecay(dt);

  // The forces are speeds and are scaled by dt; correctiveForce is already a distance and is added
  // whole. At dt 0.02 a forward speed of 3 gives 0.06, while a correction of −0.05 stays −0.05.
  const Vector3 m = (forwardForce + platformForce + slopeForce + jumpForce + hoverForce) * dt + correctiveForce;
  moveForce = m;
  // With motion inactive the controller is still called, but with a zero move.
  if (CharacterController* controller = playerController.Get()) controller->Move(m * (motionActive ? 1.0f : 0.0f));
  // WalkOnFloor sets it only during a step or its momentum; kept, the same correction would be
  // applied again on later frames.
  correctiveForce = Vector3::Zero();

  // After the jump, a deflection lasts while the body is in the air, hovering or on a platform. On
  // plain ground it ends, and CallMoveForward accepts steps again.
  if (isDeflection && !isJumping) isDeflection = (isAir || isHover) ? true : isPlatform;

  // The flag limits CallDeath to one call for each death; StartMoving clears it.
  if (!dead) {
    const Vector3 p = transform().Position();
    const bool outside = p.x < DeathPlaneNeg.x || p.y < DeathPlaneNeg.y || p.z < DeathPlaneNeg.z ||
                         p.x > DeathPlanePos.x || p.y > DeathPlanePos.y || p.z > DeathPlanePos.z;
    if (outside) {
      if (PlayerManager* hub = PlayerManager::Instance()) hub->CallDeath();
      dead = true;
      UnParentRig();
    }
  }
}

void PlayerMovement::OnControllerColliderHit(const ControllerColliderHit& hit) {
  // The surface straight below the contact is preferred; the contact's own normal serves only when
  // the short ray finds nothing. SlopeTest and GetMotionVector use the result.
  if (Physics::Raycast(hit.point + constOffset, Vector3::Down(), normalRay, kContactRayLength, layerMask,
                       QueryTriggerInteraction::Ignore))
    hitNormal = normalRay.normal;
  else
    hitNormal = hit.normal;
}

// ---- Frame steps ----

void PlayerMovement::AirTest() {
  if (isJumping) {
    isAir = true;
    // Starting at 2 skips the one-frame grace: if the body is still off the ground when the jump
    // ends, it counts as in the air at once.
    airFrames = 2;
    return;
  }
  const int state = ActionState();
  // In Turbo, Selection and Locked the body never counts as off the ground here, so isAir is
  // cleared even without floor contact.
  const bool walking = state == static_cast<int>(PlayerMode::PlayerState::Walk) ||
                       state == static_cast<int>(PlayerMode::PlayerState::Hammer);
  const CharacterController* controller = playerController.Get();
  const bool grounded = controller && controller->isGrounded();
  if (!grounded && walking) {
    // One frame off the ground is not yet air.
    ++airFrames;
    if (airFrames >= 2) {
      isAir = true;
      ParentRig();
    }
    return;
  }
  // The sound's value is the number of frames spent off the ground, so a longer fall passes a
  // larger one.
  if (airFrames > 0 && walking) PlaySound(kLandingSound, static_cast<float>(airFrames));
  isAir = false;
  airFrames = 0;
}

void PlayerMovement::SlopeTest(float dt) {
  if (!isAir) {
    const Vector3 up = transform().Up();
    const Vector3 n = hitNormal;
    groundParallel = Vector3::Cross(up, n);
    // The two cross products give the downhill direction. For up (0, 1, 0) and normal (0.6, 0.8,
    // 0) the first is (0, 0, −0.6) and the second (0.48, −0.36, 0): sideways with the tilt and
    // down.
    slopeParallel = Vector3::Cross(groundParallel, n);
    currentSlope = Mathf::Round(Vector3::Angle(hitNormal, up));
    // The angle was rounded to whole degrees and both limits count as sliding.
    if (slideMin <= currentSlope && currentSlope <= slideMax) {
      isSliding = true;
      slopespeed = ExtensionMethods::Remap(currentSlope, slideMin, slideMax, slideMinSpeed, slideMaxSpeed);
      slopeForce = slopeParallel.Normalized() * slopespeed;
      return;
    }
    // Off the sliding range or in the air, the last slide fades: with slopeDecay 5 and dt 0.02 it
    // loses a tenth per frame.
    isSliding = false;
  }
  // A fraction above 1 would reverse the slide instead of fading it (long frames, large rates).
  slopeForce = Vector3::LerpUnclamped(slopeForce, Vector3::Zero(), Mathf::Clamp01(slopeDecay * dt));
}

void PlayerMovement::MoveToHeadPosition(float dt) {
  SceneObject* head = headPosition.Get();
  CharacterController* controller = playerController.Get();
  if (!head || !controller) return;
  offsetToHead = head->transform().Position() - transform().Position();
  const bool selection = ActionState() == static_cast<int>(PlayerMode::PlayerState::Selection);
  // In Walk the body follows only when grounded, not stepping and more than 0.01 away, which
  // avoids moves over tiny offsets. In Selection it follows under all conditions.
  if ((controller->isGrounded() && offsetToHead.Magnitude() > 0.01f && !isForward) || selection) {
    // The unit vector keeps the head's height, so the horizontal speed shrinks under the head.
    const Vector3 d = offsetToHead.Normalized() * headFollowSpeed;
    // A head 1.6 up and 0.5 to the side is about 1.68 away, so the body follows at about 0.3 of
    // headFollowSpeed.
    offsetToHead = Vector3{d.x, 0, d.z};
    // This move does not depend on motionActive, so the body still follows the head after
    // StopMoving.
    controller->Move(offsetToHead * dt);
  }
}

void PlayerMovement::ForwardMotion(float dt) {
  // The test comes before the timer is advanced. With stepTime 0.5 and dt 0.125, the frames at 0,
  // 0.125, 0.25 and 0.375 move and the one at 0.5 ends the step, which adds up to stepDistance.
  if (forwardTimer >= stepTime) {
    isForward = false;
    // With the force at zero, ForwardDecay goes straight to its end and releases the rig, so a
    // step does not glide on.
    forwardForce = Vector3::Zero();
    isMomentum = true;
  }
  correctiveForce = WalkOnFloor();
  forwardTimer += dt;
}

void PlayerMovement::ForwardDecay(float dt) {
  // Only a force left over in the air, outside a hover, fades out. On the ground or in a hover it
  // is dropped at once.
  if (forwardForce.Magnitude() > 0.01f && isAir && !isHover) {
    forwardForce = DecayStep(forwardForce, forwardDecay, dt);
    correctiveForce = WalkOnFloor();
    return;
  }
  UnParentRig();
  forwardForce = Vector3::Zero();
  isMomentum = false;
}

void PlayerMovement::Hover() {
  ParentRig();
  // Hovering ends a deflection, so steps are accepted again.
  isDeflection = false;
  isAir = true;
  SetFly(true);
  hv = Vector3{0, hoverIntensity, 0};
  truedistance = Vector3::Distance(transform().Position(), hoverTransform->transform().Position());
  // With hoverDistance 10, a source 4 away gives reach 0.4, and an intensity of 5 gives a lift of
  // 3.
  const float a = Mathf::Clamp(truedistance, 0.0f, hoverDistance);
  // A source without reach gives no lift at all (and no division by zero).
  const float reach = hoverDistance > 0 ? a / hoverDistance : 1.0f;
  distance = 1.0f - reach;
  // In the last unit of the reach and beyond it, a sine replaces the fading lift and bobs the body
  // up and down.
  if (truedistance > hoverDistance - 1.0f)
    hover = Vector3{0, std::sin(static_cast<float>(Time::TimeSinceStart()) * wobbleRate) * wobbleIntensity, 0};
  else
    hover = hv * (1.0f - reach);
  hoverForce = hover;
}

void PlayerMovement::Platform() {
  const MovingPlatform* platform = movingPlatform.Get();
  // An empty reference clears the force, so the push of a platform that is gone does not stay.
  platformForce = platform ? platform->platformForce : Vector3::Zero();
  // The platform carries the head as well: left behind, the head follow would pull the body back off the
  // deck. A rig hung under the body moves with it already.
  Camera6DOF* rig = cameraFollow.Get();
  // Without motionActive the body's own move is zero, and the rig must not travel on alone.
  if (rig && motionActive && rig->transform().Parent() != &transform())
    rig->transform().Translate(platformForce * Time::DeltaTime(), Space::World);
}

void PlayerMovement::GravityDecay(float dt) {
  // Hover replaces gravity: the vertical speed starts again from zero when the hover ends.
  if (!motionActive || isHover) {
    jumpForce = Vector3::Zero();
    return;
  }
  jumpForce = jumpForce + gravity * dt;
  if (!isAir && !isJumping) {
    // A knock-back's sideways speed fades on the ground, but a new step drops it at once.
    if (isForward) jumpForce = Vector3::Zero();
    else jumpForce = DecayStep(jumpForce, slopeDecay, dt);
    // A small constant push into the ground.
    jumpForce.y = gravity.y * dt;
    SetFly(false);
  }
}

void PlayerMovement::GetMotionVector() {
  SceneObject* cam = cameraObject.Get();
  if (!cam) return;
  // Flattening before normalising gives a tilted head the same step length as a level one. Without
  // a camera object, vectorNormal keeps its last value.
  Vector3 forward = cam->transform().Forward();
  forward.y = 0;
  forward = forward.Normalized();
  // On the ground the step follows the ground plane, unnormalised: steps along a slope are shorter.
  if (!isAir) forward = Vector3::ProjectOnPlane(forward, hitNormal);
  // For forward (1, 0, 0) and a ground normal (0.6, 0.8, 0) the result is (0.64, −0.48, 0), which
  // has length 0.8.
  vectorNormal = forward;
}

Vector3 PlayerMovement::WalkOnFloor() {
  const CharacterController* controller = playerController.Get();
  const bool grounded = controller && controller->isGrounded();
  // Off the ground the reach is halved, so a falling body is drawn to the floor only from close
  // by.
  const float length = grounded ? floorRayLenght : floorRayLenght * 0.5f;
  const Vector3 origin = transform().Position();
  if (Physics::Raycast(origin, Vector3::Down(), floorRay_, length, layerMask, QueryTriggerInteraction::Ignore))
    return floorRay_.point - origin;
  return Vector3::Zero();
}

// ---- Operations ----

void PlayerMovement::CallMoveForward() {
  if (isDeflection) return;
  GetMotionVector();
  // stepTime is a divisor here and must not be zero.
  forwardForce = vectorNormal * (stepDistance / stepTime);
  // A peck during a step starts it afresh: new direction, full time.
  forwardTimer = 0;
  isForward = true;
  ParentRig();
}

void PlayerMovement::CallInvincibleFlash() {
  // The test also covers a turbo run, whose invincibility the end of a flash would otherwise cut
  // short.
  if (!isInvincible) StartRoutine(InvincibleFlash());
}

void PlayerMovement::CallJump(Vector3 jumpstrenght, bool isdeflection) {
  // A plain jump is ignored while another is under way; a deflecting hit starts a new one unless
  // the body is invincible.
  if (!isJumping || (isdeflection && !isInvincible)) StartRoutine(Jump(jumpstrenght));
  // An invincible body is still pushed, but neither deflected nor flashed.
  if (isInvincible) return;
  isDeflection = isdeflection;
  if (!isdeflection) {
    SetFly(true);
    return;
  }
  PlaySound(kDeflectionSound, 0);
  PlayerManager* hub = playerManager.Get();
  if (PlayerUI* display = hub ? hub->ui.Get() : nullptr)
    if (UI_FlashScreen* flash = display->flash.Get()) flash->CallFlash();
  if (PlayerAnimations* anim = hub ? hub->anim.Get() : nullptr) anim->CallHit();
}

void PlayerMovement::CallTurbo() { StartRoutine(Turbo()); }

void PlayerMovement::CallHover(SceneObject* hovertransfrom, float hoverintensity, float hoverdistance) {
  // Only the source is stored. The lift starts when isHover is set as well, which does not happen
  // here.
  hoverTransform = hovertransfrom;
  hoverIntensity = hoverintensity;
  hoverDistance = hoverdistance;
}

void PlayerMovement::StartMoving() {
  // isAir and airFrames are left out, since the next AirTest sets them again.
  dead = isHover = isPlatform = isJumping = isDeflection = isSliding = isMomentum = isInvincible = isForward = false;
  motionActive = true;
}

void PlayerMovement::StopMoving() {
  motionActive = false;
  forwardForce = hoverForce = jumpForce = slopeForce = platformForce = moveForce = Vector3::Zero();
  // `dead` is missing from this list on purpose of order: StartMoving is what clears it.
  isHover = isPlatform = isJumping = isDeflection = isSliding = isMomentum = isInvincible = isForward = false;
}

// ---- Routines ----

Task PlayerMovement::Jump(Vector3 jumpstrenght) {
  // While this is set AirTest reports air without asking the controller, which may still touch the
  // ground.
  isJumping = true;
  isAir = true;
  forwardForce = Vector3::Zero();
  jumpForce = Vector3::Zero();
  isForward = false;
  isMomentum = false;
  forwardTimer = 0;
  jumpForce = jumpstrenght;
  // The push must get one moving frame before the ground check may end it: a blast knocks the player in
  // the same moment that it freezes the game, and a frozen frame does not lift the body off the ground.
  do {
    co_await NextFrame{};
  } while (Time::DeltaTime() <= 0);
  isJumping = false;
}

Task PlayerMovement::Turbo() {
  // The rig rides along as during a step; otherwise the body would run away from the head and be pulled
  // back to it once the dash is over. The momentum's end detaches it again.
  ParentRig();
  float t = 0;
  while (true) {
    // Both ends, the time limit and turboActive cleared by PlayerMode, set isMomentum, so
    // ForwardDecay releases the rig. A turboTime of 0 leaves here before the division below.
    if (t >= turboTime || !turboActive) {
      turboActive = false;
      isMomentum = true;
      co_return;
    }
    // Read again on each frame, so the dash turns with the head.
    GetMotionVector();
    forwardForce = vectorNormal * (turboDistance / turboTime);
    co_await NextFrame{};
    t += Time::DeltaTime();
  }
}

Task PlayerMovement::InvincibleFlash() {
  isInvincible = true;
  // The wait's length was copied from invincibleTime in OnCreate; changing that field later does
  // not alter it.
  co_await inv;
  isInvincible = false;
}

// ---- Neighbours ----

int PlayerMovement::ActionState() const {
  PlayerManager* hub = playerManager.Get();
  PlayerMode* mode = hub ? hub->mode.Get() : nullptr;
  // Without a hub or mode the player counts as walking, so locomotion works alone.
  return static_cast<int>(mode ? mode->state : PlayerMode::PlayerState::Walk);
}

void PlayerMovement::PlaySound(int index, float value) const {
  PlayerManager* hub = playerManager.Get();
  if (SoundManager* sound = hub ? hub->sound.Get() : nullptr) sound->Play(index, value);
}

void PlayerMovement::SetFly(bool set) const {
  PlayerManager* hub = playerManager.Get();
  if (PlayerAnimations* anim = hub ? hub->anim.Get() : nullptr) anim->SetFly(set);
}

void PlayerMovement::ParentRig() const {
  if (Camera6DOF* rig = cameraFollow.Get()) rig->Parent();
}

void PlayerMovement::UnParentRig() const {
  if (Camera6DOF* rig = cameraFollow.Get()) rig->UnParent();
}

// The strings are the names by which fields and operations are looked up, so a renamed member
// should keep its string.
PECK_COMPONENT(PlayerMovement) {
  type.Field("playerManager", &PlayerMovement::playerManager)
      .Field("cameraObject", &PlayerMovement::cameraObject)
      .Field("floorRayLenght", &PlayerMovement::floorRayLenght)
      .Field("gravity", &PlayerMovement::gravity)
      .Field("layerMask", &PlayerMovement::layerMask)
      .Field("playerController", &PlayerMovement::playerController)
      .Field("stepDistance", &PlayerMovement::stepDistance)
      .Field("stepTime", &PlayerMovement::stepTime)
      .Field("forwardDecay", &PlayerMovement::forwardDecay)
      .Field("slideMin", &PlayerMovement::slideMin)
      .Field("slideMax", &PlayerMovement::slideMax)
      .Field("slideMinSpeed", &PlayerMovement::slideMinSpeed)
      .Field("slideMaxSpeed", &PlayerMovement::slideMaxSpeed)
      .Field("slopeDecay", &PlayerMovement::slopeDecay)
      .Field("constOffset", &PlayerMovement::constOffset)
      .Field("weight", &PlayerMovement::weight)
      .Field("verticalJumpFactor", &PlayerMovement::verticalJumpFactor)
      .Field("enemyAttackMultiplier", &PlayerMovement::enemyAttackMultiplier)
      .Field("minVerticalJump", &PlayerMovement::minVerticalJump)
      .Field("maxVerticalJump", &PlayerMovement::maxVerticalJump)
      .Field("wobbleIntensity", &PlayerMovement::wobbleIntensity)
      .Field("wobbleRate", &PlayerMovement::wobbleRate)
      .Field("invincibleTime", &PlayerMovement::invincibleTime)
      .Field("DeathPlanePos", &PlayerMovement::DeathPlanePos)
      .Field("DeathPlaneNeg", &PlayerMovement::DeathPlaneNeg)
      .Field("turboDistance", &PlayerMovement::turboDistance)
      .Field("turboTime", &PlayerMovement::turboTime)
      .Field("cameraFollow", &PlayerMovement::cameraFollow)
      .Field("headFollowSpeed", &PlayerMovement::headFollowSpeed)
      .Field("motionActive", &PlayerMovement::motionActive)
      .Field("hoverTransform", &PlayerMovement::hoverTransform)
      .Field("vectorNormal", &PlayerMovement::vectorNormal)
      .Field("isMomentum", &PlayerMovement::isMomentum)
      .Field("hitNormal", &PlayerMovement::hitNormal)
      .Field("isSliding", &PlayerMovement::isSliding)
      .Field("normalRay", &PlayerMovement::normalRay)
      .Field("isJumping", &PlayerMovement::isJumping)
      .Field("isDeflection", &PlayerMovement::isDeflection)
      .Field("hoverIntensity", &PlayerMovement::hoverIntensity)
      .Field("hoverDistance", &PlayerMovement::hoverDistance)
      .Field("isHover", &PlayerMovement::isHover)
      .Field("isPlatform", &PlayerMovement::isPlatform)
      .Field("movingPlatform", &PlayerMovement::movingPlatform)
      .Field("isInvincible", &PlayerMovement::isInvincible)
      .Field("dead", &PlayerMovement::dead)
      .Field("turboActive", &PlayerMovement::turboActive)
      .Field("moveForce", &PlayerMovement::moveForce)
      .Field("forwardForce", &PlayerMovement::forwardForce)
      .Field("slopeForce", &PlayerMovement::slopeForce)
      .Field("jumpForce", &PlayerMovement::jumpForce)
      .Field("hoverForce", &PlayerMovement::hoverForce)
      .Field("platformForce", &PlayerMovement::platformForce)
      .Field("correctiveForce", &PlayerMovement::correctiveForce)
      .Field("isForward", &PlayerMovement::isForward)
      .Field("forwardTimer", &PlayerMovement::forwardTimer)
      .Field("isAir", &PlayerMovement::isAir)
      .Field("headPosition", &PlayerMovement::headPosition)
      .Field("offsetToHead", &PlayerMovement::offsetToHead)
      .Field("airFrames", &PlayerMovement::airFrames)
      .Field("groundParallel", &PlayerMovement::groundParallel)
      .Field("slopeParallel", &PlayerMovement::slopeParallel)
      .Field("currentSlope", &PlayerMovement::currentSlope)
      .Field("slopespeed", &PlayerMovement::slopespeed)
      .Field("hover", &PlayerMovement::hover)
      .Field("hv", &PlayerMovement::hv)
      .Field("truedistance", &PlayerMovement::truedistance)
      .Field("distance", &PlayerMovement::distance)
      .Operation("CallMoveForward", &PlayerMovement::CallMoveForward)
      .Operation("CallInvincibleFlash", &PlayerMovement::CallInvincibleFlash)
      .Operation("CallTurbo", &PlayerMovement::CallTurbo)
      .Operation("StartMoving", &PlayerMovement::StartMoving)
      .Operation("StopMoving", &PlayerMovement::StopMoving);
}

}  // namespace peck
