/*
 * Carries a pickup from its peck to its return to the pool. Activation brings back the body and
 * collider and hides the burst; a qualifying hit then starts the take routine, which plays the
 * burst, gives the reward, waits out the clip and releases the item. The wait is measured once on
 * creation, so a take relies on creation having run.
 */
#include "match/TakenPickup.h"

#include "audio/SoundManager.h"
#include "match/Item.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Renderer.h"
#include "player/RayHit.h"

namespace peck {

void TakenPickup::OnCreate() {
  const ClipPlayer* burst = crumbAnim.Get();
  // With no burst or no clip the wait is zero seconds.
  cac = WaitSeconds{burst && burst->clip ? burst->clip->length : 0.0f};
}

void TakenPickup::OnActivate() {
  if (Renderer* body = rend.Get()) body->SetEnabled(true);
  if (Collider* c = coll.Get()) c->SetEnabled(true);
  if (Renderer* mesh = crumbMesh.Get()) mesh->SetEnabled(false);
}

void TakenPickup::CallHit() {
  const Item* pickup = item.Get();
  const RayHit* hit = rayHit.Get();
  if (!pickup || !hit || pickup->isGrabbed || pickup->isStatic || !hit->isPick) return;
  SceneObject* caller = hit->caller.Get();
  if (!caller || !caller->CompareTag("player")) return;
  // Everything in Take before its wait runs inside this call, so the collider is already off when
  // CallHit returns.
  StartRoutine(Take(caller));
}

Task TakenPickup::Take(Ref<SceneObject> caller) {
  Item* pickup = item.Get();
  if (SoundManager* set = pickup->sound.Get()) set->Play(2, 0);
  if (Rigidbody* body = rigid.Get()) body->isKinematic = true;
  if (ClipPlayer* burst = crumbAnim.Get()) {
    Transform& t = burst->transform();
    t.SetLocalRotation(t.LocalRotation() * Quaternion::Euler({0, Random::Range(0.0f, 360.0f), 0}));
    if (Renderer* mesh = crumbMesh.Get()) mesh->SetEnabled(true);
    burst->Play();
  }
  if (Collider* c = coll.Get()) c->SetEnabled(false);
  if (SceneObject* marker = pickup->radar.Get()) marker->SetActive(false);
  if (Renderer* body = rend.Get()) body->SetEnabled(false);
  if (SceneObject* taker = caller.Get()) Give(taker);
  co_await cac;
  // The item is fetched again, as it may have gone during the wait.
  if (Item* still = item.Get()) still->RemoveFromPool();
}

}  // namespace peck
