/*
 * Frames either hold the platform or let Step move it toward the end that goBack selects. On
 * arrival Step turns goBack round and halts: Pause lifts the halt after a delay, or OnTriggerEnter
 * does when isTriggered is set. isStop is the switch shared by frames, routine and triggers. The
 * trigger methods hand the player's movement a pointer to this platform and a flag, and
 * platformForce tells how fast it is moving.
 */
#include "environment/MovingPlatform.h"

#include "audio/SoundManager.h"
#include "match/MatchManager.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/physics/Collider.h"
#include "player/PlayerManager.h"
#include "player/PlayerMovement.h"

namespace peck {

namespace {
constexpr float kArrival = 0.1f;  // metres: closer than this to an end counts as arrived

// Whether the level has a match manager whose match is not running.
bool MatchHolds() {
  const MatchManager* match = MatchManager::Instance();
  // Without a match manager this is false, so the platform runs freely.
  return match && !match->matchRunning;
}
}  // namespace

void MovingPlatform::OnFirstFrame() {
  if (SceneObject* a = positionA.Get()) transform().SetPosition(a->transform().Position());
  if (isTriggered) isStop = true;
  // Copied once; later changes to pauseTime do not alter the pause.
  pause.seconds = pauseTime;
}

void MovingPlatform::OnFrame() {
  // A platform that does not move this frame carries nothing: a stale velocity would push the player on.
  if (!isActive || MatchHolds()) {
    if (SoundManager* s = sound.Get()) s->Stop(0);
    platformForce = Vector3::Zero();
    return;
  }
  if (!firstStart) {
    firstStart = true;
    if (SoundManager* s = sound.Get()) s->PlaySimple(0);
  }
  if (isStop) {
    platformForce = Vector3::Zero();
    return;
  }
  SceneObject* end = (goBack ? positionB : positionA).Get();
  if (end) Step(*end, Time::DeltaTime());
}

void MovingPlatform::Step(SceneObject& end, float dt) {
  const Vector3 from = transform().Position();
  const Vector3 to = end.transform().Position();
  // SmoothDamp keeps its own velocity in smoothing from call to call and takes speed as a time, so
  // a larger value is slower there but faster in the linear mode.
  const Vector3 next = isSmooth ? Vector3::SmoothDamp(from, to, smoothing, speed, Mathf::Infinity, dt)
                                : Vector3::MoveTowards(from, to, speed * dt);
  // Measured from the actual step, so it fits both modes: 0.05 m in 0.02 s is 2.5 m/s. A frame of
  // zero length would otherwise divide by zero.
  platformForce = dt > 0 ? (next - from) / dt : Vector3::Zero();
  transform().SetPosition(next);
  // Easing slows down near its target, so arrival needs a tolerance rather than equality.
  if (Vector3::Distance(next, to) >= kArrival) return;
  if (isTriggered) {
    isStop = true;
  } else {
    StartRoutine(Pause());
  }
  if (ClipPlayer* a = anim.Get()) a->Play();
  // Turned at arrival, before the halt ends, so the next move already heads for the other end.
  goBack = !goBack;
}

Task MovingPlatform::Pause() {
  isStop = true;
  if (SoundManager* s = sound.Get()) s->PlaySimple(1);
  platformForce = Vector3::Zero();
  co_await pause;
  isStop = false;
  if (SoundManager* s = sound.Get()) s->PlaySimple(0);
}

// Finds the player's movement through the hub on the root object, as the collider may sit on a
// child. Null for other colliders, or when the hub or its movement is absent.
PlayerMovement* MovingPlatform::MovementOf(Collider& other) {
  SceneObject& go = other.sceneObject();
  if (!go.CompareTag("player")) return nullptr;
  PlayerManager* hub = go.Root().GetComponent<PlayerManager>();
  return hub ? hub->move.Get() : nullptr;
}

void MovingPlatform::OnTriggerEnter(Collider& other) {
  if (!other.sceneObject().CompareTag("player")) return;
  if (isTriggered) isStop = false;
  if (PlayerMovement* move = MovementOf(other)) {
    move->movingPlatform = this;
    move->isPlatform = true;
  }
}

void MovingPlatform::OnTriggerStay(Collider& other) {
  // Sets the flag again if leaving an overlapping platform has just cleared it.
  if (PlayerMovement* move = MovementOf(other)) move->isPlatform = true;
}

void MovingPlatform::OnTriggerExit(Collider& other) {
  if (PlayerMovement* move = MovementOf(other)) {
    move->platformForce = Vector3::Zero();
    // The movingPlatform pointer stays set, so this flag tells whether the player is still
    // carried.
    move->isPlatform = false;
  }
}

PECK_COMPONENT(MovingPlatform) {
  type.Field("editorPosition", &MovingPlatform::editorPosition)
      .Field("isActive", &MovingPlatform::isActive)
      .Field("isTriggered", &MovingPlatform::isTriggered)
      .Field("positionA", &MovingPlatform::positionA)
      .Field("positionB", &MovingPlatform::positionB)
      .Field("anim", &MovingPlatform::anim)
      .Field("sound", &MovingPlatform::sound)
      .Field("speed", &MovingPlatform::speed)
      .Field("pauseTime", &MovingPlatform::pauseTime)
      .Field("isSmooth", &MovingPlatform::isSmooth)
      .Field("goBack", &MovingPlatform::goBack)
      .Field("isStop", &MovingPlatform::isStop)
      .Field("firstStart", &MovingPlatform::firstStart)
      .Field("platformForce", &MovingPlatform::platformForce)
      .Field("smoothing", &MovingPlatform::smoothing);
}

}  // namespace peck
