// The pigeon's reactions to hits, falls and the grandma's hands: tumbling as a free body, standing up at
// rest, the stun, invincibility, healing, rebound hits, droppings and crumbs.
#include <algorithm>
#include <cmath>

#include "ai/AI_Info.h"
#include "ai/AI_Methods.h"
#include "ai/AI_Pigeon.h"
#include "ai/AI_PigeonBrain.h"
#include "ai/FrontHit.h"
#include "audio/SoundManager.h"
#include "common/ObjectPooler.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "player/RayHit.h"

namespace peck {

namespace {
// Fixed pool positions of every level's pooler.
constexpr std::size_t kDroppingsPool = 8;
constexpr std::size_t kCrumbsPool = 9;
constexpr float kDroppingRay = 3;
constexpr float kDroppingRayLift = 0.1f;
}  // namespace

// ---- Entry points ----

void AI_Pigeon::CallHit() {
  RayHit* record = rayHit.Get();
  if (!record) return;
  if (invincible && !record->force) return;
  StopCoroutines();
  think = false;
  locked = true;
  firstThrow = false;
  PlaySound(6);
  if (isEgg) BreakEgg();
  recordedStrenght = record->rayStrenght;
  AI_Info* i = info.Get();
  int health = 0;
  if (i) {
    i->hp = std::max(i->hp - record->damage, 0);
    health = i->hp;
  }
  if (health > 0) {
    hp -= record->damage;
    hitClip = Random::Range(0, 2);
    if (Animator* a = anim.Get()) a->SetInteger("hitCase", hitClip);
    Trigger("hit");
  } else {
    Trigger("roll");
  }
  // A forced hit during invincibility starts the time again instead of letting the older one end it early.
  if (invincibleRoutine) StopRoutine(invincibleRoutine);
  invincibleRoutine = StartRoutine(Invincibility());
  StartRoutine(AI_Methods::ShaderFlash(0.2f, pigeonRend, spark, health));
  UpdateState(AIState::Hit, true);
}

void AI_Pigeon::CallFrontHit() {
  if (!isEgg) return;
  RayHit* record = rayHit.Get();
  FrontHit* front = frontHit.Get();
  if (!record || !front) return;
  RaycastHit h;
  const CapsuleCollider* c = coll.Get();
  h.point = transform().TransformPoint(c ? c->center : Vector3::Zero());
  h.normal = Vector3::Zero();
  record->SetRayHit(&front->sceneObject(), h, front->runOverForce, true, true, 1, false);
  CallHit();
}

void AI_Pigeon::CallFall() {
  think = false;
  locked = true;
  if (isEgg) BreakEgg();
  recordedStrenght = fallForce;
  Trigger("roll");
  const Transform& t = transform();
  if (RayHit* record = rayHit.Get()) {
    RaycastHit h;
    h.point = t.Position();
    h.normal = (t.Forward() + t.Up() / 2).Normalized();
    record->SetRayHit(nullptr, h, fallForce, false, true, 0, false);
  }
  if (Rigidbody* r = rigid.Get()) {
    r->velocity = t.Forward() * fallForce + t.Up() * (fallForce / 4);
    r->angularVelocity = Vector3(fallForce, 0, 0);
  }
  UpdateState(AIState::Hit, false);
}

void AI_Pigeon::CallGrabbed() {
  think = false;
  locked = true;
  UpdateState(AIState::Grabbed, true);
}

void AI_Pigeon::CallThrow() {
  think = false;
  locked = true;
  recordedStrenght = throwForce;
  SetPhysical();
  PlaySound(4);
  firstThrow = true;
  UpdateState(AIState::Hit, false);
}

// ---- Contacts ----

void AI_Pigeon::OnContactEnter(const Collision& contact) {
  const Rigidbody* body = rigid.Get();
  PlaySound(9, body ? body->Speed() : 0);
  // Rebound: a pigeon knocked into others passes its hit on, without damage and never back to its hitter.
  if (state != AIState::Hit) return;
  SceneObject& other = contact.sceneObject();
  if (!enemyMask.Contains(other.Layer())) return;
  const float speed = contact.RelativeSpeed();
  if (speed <= velocityRebounce || rebounceCap <= 0) return;
  const RayHit* record = rayHit.Get();
  const SceneObject* hitter = record ? record->caller.Get() : nullptr;
  if (hitter && hitter->ActiveInHierarchy() && &other.Root() == hitter) return;
  const float s = recordedStrenght * 0.5f * std::min(speed, 2 * rebounceCap) / rebounceCap;
  AI_Methods::HitTarget(&other, s, &sceneObject(), 0);
}

// ---- Droppings and crumbs ----

void AI_Pigeon::LeaveDroppings() {
  ObjectPooler* pooler = ObjectPooler::Instance();
  const bool pools = pooler && pooler->poolItems.size() > kCrumbsPool;
  if (Random::Range(0, 100) <= shitPercent) {
    if (!pools) {
      Debug::LogWarning("P I G E O N = the level has no droppings pool");
    } else if (SceneObject* dropping = pooler->GetPooledObject(pooler->poolItems[kDroppingsPool])) {
      shit = dropping;
      // The feet stand on the ground, and a ray that starts inside the ground's collider misses it: the ray
      // starts a little above them and reaches 3 m below them.
      const Vector3 from = transform().Position() + Vector3::Up() * kDroppingRayLift;
      if (Physics::Raycast(from, Vector3::Down(), shithit, kDroppingRay + kDroppingRayLift, terrainMask,
                           QueryTriggerInteraction::Ignore)) {
        ranscale = Random::Range(0.3f, 1.0f);
        dropping->transform().SetPositionAndRotation(shithit.point,
                                                     Quaternion::FromToRotation(Vector3::Up(), shithit.normal));
        dropping->transform().SetLocalScale({ranscale, 1, ranscale});
        dropping->SetActive(true);
      } else if (!dropping->ActiveSelf()) {
        // No ground below: the copy goes back unused, so the pool does not count it as handed out.
        pooler->DropPooledObject(pooler->poolItems[kDroppingsPool], dropping);
      }
    }
  }
  if (Random::Range(0, 100) <= crumbPercent) {
    if (!pools) {
      Debug::LogWarning("P I G E O N = the level has no crumbs pool");
    } else if (SceneObject* piece = pooler->GetPooledObject(pooler->poolItems[kCrumbsPool])) {
      crumb = piece;
      piece->transform().SetPosition(transform().Position());
      piece->SetActive(true);
    }
  }
}

bool AI_Pigeon::OutOfLevel() const {
  const Vector3 p = transform().Position();
  return p.y < deathPlane || std::fabs(p.x) > 1000 || std::fabs(p.z) > 1000 || p.y > 1000;
}

// ---- Routines ----

Task AI_Pigeon::Hit() {
  think = false;
  locked = true;
  if (AI_Info* i = info.Get(); i && i->grabbedObject) {
    AI_Methods::DropItem(i->grabbedObject.Get());
    i->grabbedObject.Reset();
  }
  // A knocked-over pigeon decides afresh once it stands.
  if (AI_PigeonBrain* b = brain.Get()) {
    b->StopCoroutines();
    b->coolDown = false;
    b->attackCool = false;
  }
  isFloor = false;
  SetPhysical();
  if (!firstThrow) {
    const AI_Info* i = info.Get();
    AI_Methods::GotHit(rayHit.Get(), rigid.Get(), i && i->hp > 0 ? verticalHitFactor : verticalHitFactorStun);
    PlaySound(8);
    LeaveDroppings();
  }
  counterTime = 0;
  expiredTime = false;
  isRecovery = false;
  co_await mht;
  co_await NextPhysicsStep{};
  while (state == AIState::Hit) {
    Rigidbody* body = rigid.Get();
    // Tested on every pass: a pigeon that was ready to stand up and then slid off an edge must not fall
    // for ever.
    if (OutOfLevel()) {
      Remove();
      co_return;
    }
    if (!isRecovery) {
      bool land = false;
      if (expiredTime) {
        if (isFloor) {
          isRecovery = true;
          if (firstThrow) land = true;
          else StopSound(8);
        }
      } else if (isFloor) {
        counterTime += Time::DeltaTime();
        expiredTime = counterTime >= hitTime;
        if (firstThrow) {
          land = true;
        } else if (body && body->angularVelocity.Magnitude() < angularVelocityTreshold &&
                   body->Speed() < velocityTreshold) {
          isRecovery = true;
          StopSound(8);
        }
      }
      if (land) {
        // A thrown egg touches the floor: the dust ring, then it rolls.
        SetAgent();
        Trigger("land");
        if (SceneObject* wave = shockWave.Get()) wave->SetActive(true);
        firstThrow = false;
        co_await NextFrame{};
        UpdateState(AIState::Egg);
        co_return;
      }
      if (firstThrow && body && body->velocity.SqrMagnitude() > 1e-6f) {
        // The thrown egg flies nose first.
        body->MoveRotation(Quaternion::LookRotation(body->velocity, transform().Forward()) *
                           Quaternion::Euler(-90, 0, 0));
      }
    } else if (isFloor) {
      if (body) body->isKinematic = true;
      recovered = false;
      const SceneObject* center = rotationCenter.Get();
      while (!recovered) {
        recovered = AI_Methods::ReturnStraight(&sceneObject(), returnTime,
                                               center ? center->transform().Position() : transform().Position());
        co_await NextFrame{};
      }
      SetAgent();
      co_await NextFrame{};
      const AI_Info* i = info.Get();
      UpdateState(i && i->hp > 0 ? AIState::Idle : AIState::Stun);
      co_return;
    }
    co_await NextFrame{};
    co_await NextFrame{};
  }
}

Task AI_Pigeon::Stun() {
  PlaySound(12);
  think = false;
  locked = true;
  AI_Methods::StopWalk(agent.Get());
  Trigger("stun");
  co_await stu;
  StopSound(12);
  UpdateState(AIState::Sit);
}

Task AI_Pigeon::Invincibility() {
  invincible = true;
  co_await inv;
  invincible = false;
}

Task AI_Pigeon::AutoHeal() {
  healTimer = 0;
  while (true) {
    co_await ts;
    if (AI_Info* i = info.Get(); i && healTimer >= healTime) {
      i->hp = i->hp < hp ? i->hp + 1 : hp;
      healTimer = 0;
    }
    // Healing pauses while the pigeon tumbles: the clock starts again when it stands.
    healTimer = state == AIState::Hit ? 0 : healTimer + timeStep;
  }
}

}  // namespace peck
