#pragma once
// The player's locomotion: steps by pecking, following the head, floor snapping, slope sliding, gravity and
// knock-back jumps, hover lift, moving platforms, the turbo dash, invincibility and the death box.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/LayerMask.h"
#include "platform/Routine.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/RaycastHit.h"

namespace peck {

class Camera6DOF;
class MovingPlatform;
class PlayerManager;

/// Moves the player's body, a character-controller capsule on the player's root object. Each peck at
/// nothing pushes the body one step along the look direction; between steps the body follows the head's
/// horizontal position. Every frame the motion is composed from separate forces (forward, platform, slope,
/// jump, hover), summed, scaled by the frame time, plus a one-off floor correction, and applied in one move
/// of the controller. Put it on the controller's object: it hears the controller's contacts there.
class PlayerMovement : public Component, public ControllerHitReceiver {
 public:
  // ---- Tuning (scene data) ----
  Ref<PlayerManager> playerManager;  ///< the hub
  Ref<SceneObject> cameraObject;     ///< its forward axis gives the step direction
  float floorRayLenght = 0;          ///< metres: floor ray reach when grounded (half of it in the air)
  Vector3 gravity{};                 ///< m/s², added to the jump force each frame
  LayerMask layerMask;               ///< floor layers for the floor ray and the contact normal ray
  Ref<CharacterController> playerController;  ///< the capsule that is moved
  float stepDistance = 5;            ///< metres, length of one step
  float stepTime = 0.1f;             ///< seconds, duration of one step
  float forwardDecay = 1;            ///< seconds, smooth time of the momentum decay after a dash
  float slideMin = 0, slideMax = 0;  ///< degrees, slope range in which the body slides
  float slideMinSpeed = 0, slideMaxSpeed = 0;  ///< m/s, sliding speed at slideMin and slideMax
  float slopeDecay = 0;              ///< seconds: slope force fade rate, and smooth time of the ground jump decay
  Vector3 constOffset{0, 0.1f, 0};   ///< metres, lift of the contact normal ray's origin above the contact
  float weight = 1;                  ///< divides knock-back pushes
  float verticalJumpFactor = 2;      ///< vertical knock-back factor
  float enemyAttackMultiplier = 4;   ///< knock-back multiplier for attacks
  float minVerticalJump = 20, maxVerticalJump = 60;  ///< clamp of the vertical knock-back of attacks
  float wobbleIntensity = 0;         ///< m/s, amplitude of the hover wobble
  float wobbleRate = 0;              ///< radians per second, rate of the hover wobble
  float invincibleTime = 0.064f;     ///< seconds of invincibility after an attacking peck
  Vector3 DeathPlanePos{};           ///< world, upper corner of the box outside which the player dies
  Vector3 DeathPlaneNeg{};           ///< world, lower corner of that box
  float turboDistance = 0;           ///< metres, distance of the turbo dash
  float turboTime = 0;               ///< seconds, duration of the turbo dash (and of the turbo run)
  Ref<Camera6DOF> cameraFollow;      ///< the camera rig
  float headFollowSpeed = 10;        ///< m/s, speed of the body following the head

  // ---- State ----
  bool motionActive = false;         ///< the composed move is applied (false: multiplied by 0)
  Ref<SceneObject> hoverTransform;   ///< the hover source (set by hover platforms)
  Vector3 vectorNormal{};            ///< last step direction
  bool isMomentum = false;           ///< the momentum after a step or dash is running
  Vector3 hitNormal{};               ///< ground normal from the last controller contact
  bool isSliding = false;            ///< the ground is in the sliding range
  RaycastHit normalRay;              ///< last contact normal ray
  bool isJumping = false;            ///< set for the one frame in which a jump starts
  bool isDeflection = false;         ///< flying from an attack knock-back; no steps are taken
  float hoverIntensity = 0, hoverDistance = 0;  ///< strength and reach of the current hover source
  bool isHover = false;              ///< inside a hover platform's volume
  bool isPlatform = false;           ///< standing in a moving platform's volume
  Ref<MovingPlatform> movingPlatform;  ///< the current moving platform; its platformForce is read
  bool isInvincible = false;         ///< attacks do not deflect
  bool dead = false;                 ///< death has been reported and not yet cleared
  bool turboActive = false;          ///< the turbo dash may run
  Vector3 moveForce{};               ///< the last composed move, before the motionActive factor
  Vector3 forwardForce{}, slopeForce{}, jumpForce{}, hoverForce{}, platformForce{};  ///< m/s
  Vector3 correctiveForce{};         ///< metres, floor correction, applied once and cleared
  bool isForward = false;            ///< a step is in progress
  float forwardTimer = 0;            ///< seconds since the step began
  bool isAir = false;                ///< airborne
  Ref<SceneObject> headPosition;     ///< the main camera, taken on first frame
  Vector3 offsetToHead{};            ///< head minus body position, then the follow move
  int airFrames = 0;                 ///< frames without ground
  WaitSeconds inv;                   ///< invincibleTime scaled seconds, made on creation
  Vector3 groundParallel{}, slopeParallel{};  ///< ground tangent across and down the slope
  float currentSlope = 0;            ///< degrees, rounded ground slope
  float slopespeed = 0;              ///< m/s, current sliding speed
  Vector3 hover{}, hv{};             ///< hover force this frame and the full hover force
  float truedistance = 0, distance = 0;  ///< distance to the hover source; 1 − clamped distance / hoverDistance

  /// One step along the look direction (a walking peck at nothing); nothing while deflected.
  void CallMoveForward();
  /// Starts the invincibility flash unless already invincible.
  void CallInvincibleFlash();
  /// A knock-back jump with `jumpstrenght` (m/s); `isdeflection` marks an attack that deflects the body.
  void CallJump(Vector3 jumpstrenght, bool isdeflection);
  /// Starts the turbo dash.
  void CallTurbo();
  /// Sets the hover source, its lift (m/s) and its reach (metres); nullptr clears the source.
  void CallHover(SceneObject* hovertransfrom, float hoverintensity, float hoverdistance);
  /// Clears the motion flags (death included) and applies motion again.
  void StartMoving();
  /// Stops applying motion and zeroes every force.
  void StopMoving();

  /// The turbo dash: forward force along the look direction for turboTime, then momentum.
  Task Turbo();

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnControllerColliderHit(const ControllerColliderHit& hit) override;

 private:
  void AirTest();
  void SlopeTest(float dt);
  void MoveToHeadPosition(float dt);
  void ForwardMotion(float dt);
  void ForwardDecay(float dt);
  void Hover();
  void Platform();
  void GravityDecay(float dt);
  void GetMotionVector();
  Vector3 WalkOnFloor();
  Task Jump(Vector3 jumpstrenght);
  Task InvincibleFlash();

  int ActionState() const;
  void PlaySound(int index, float value) const;
  void SetFly(bool set) const;
  void ParentRig() const;
  void UnParentRig() const;

  RaycastHit floorRay_;  // reused by the floor ray
};

}  // namespace peck
