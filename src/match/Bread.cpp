/*
 * Runs a piece of bread through its life in the pool: activation restores its hit points and look,
 * hits wear it down through a series of meshes, and the last one starts a delayed return to the
 * pool. The hit points live in the item, not here, and the mesh is chosen by their number.
 * Grabbing, dropping and contacts switch the trail, with `firstThrow` deciding whether a drop may
 * show it.
 */
#include "match/Bread.h"

#include <algorithm>
#include <string>

#include "audio/SoundManager.h"
#include "match/Item.h"
#include "match/MatchManager.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/MeshFilter.h"
#include "platform/rendering/Renderer.h"
#include "platform/rendering/TrailRenderer.h"
#include "player/RayHit.h"

namespace peck {

void Bread::OnCreate() {
  const Item* own = item.Get();
  const ClipPlayer* crumbs = crumbAnim.Get();
  scl = WaitSeconds{own ? own->scaleTime : 0};
  cac = WaitSeconds{crumbs && crumbs->clip ? crumbs->clip->length : 0};
  // The trail's own time plus half again: a trail of 2 seconds gives a wait of 3.
  if (const TrailRenderer* t = trail.Get()) trt = WaitSeconds{1.5f * t->time};
  if (!own) {
    Debug::LogError("BREAD " + sceneObject().Name() + " HAS NO item");
  } else if (static_cast<int>(breadLevels.size()) < own->setHp + 1) {
    // Hit points index the looks from 0 up to and including `setHp`, so 3 hit points need 4
    // entries.
    Debug::LogWarning("BREAD " + sceneObject().Name() + " HAS " + std::to_string(breadLevels.size()) +
                      " breadLevels FOR " + std::to_string(own->setHp) + " HIT POINTS");
  }
}

void Bread::OnActivate() {
  // Undoes the freezing and the disabled collider that `SparkDelay` leaves on a used-up copy, so
  // that a reused one moves and collides again.
  if (Rigidbody* body = rigid.Get()) body->isKinematic = false;
  if (Collider* c = coll.Get()) c->SetEnabled(true);
  firstThrow = true;
  Item* own = item.Get();
  if (own) {
    own->hp = own->setHp;
    ShowLevel(own->hp);
  }
  if (Renderer* crumbs = crumbMesh.Get()) crumbs->SetEnabled(false);
  if (own && own->arrow && forceArrow) StartRoutine(WaitForArrow());
}

void Bread::OnDeactivate() {
  if (Item* own = item.Get()) own->hp = own->setHp;
  if (Renderer* crumbs = crumbMesh.Get()) crumbs->SetEnabled(false);
}

void Bread::ShowLevel(int hp) {
  MeshFilter* filter = rend.Get();
  // Too few looks (bad scene data) keeps the last one shown.
  if (filter && hp >= 0 && static_cast<std::size_t>(hp) < breadLevels.size()) filter->mesh = breadLevels[hp];
}

void Bread::CallHit() {
  Item* own = item.Get();
  const RayHit* hit = rayHit.Get();
  if (!own || !hit) return;
  if (own->isGrabbed || own->isStatic) return;
  SceneObject* caller = hit->caller.Get();
  const bool byPlayer = caller && caller->CompareTag("player");
  if (!byPlayer && !(caller && caller->CompareTag("pigeon"))) return;
  if (!hit->isPick) return;

  const int before = own->hp;
  // The floor at 0 also limits the score: with 2 hit points left and damage 5, the player gets
  // `points` times 2, not 5.
  own->hp = std::max(before - hit->damage, 0);
  ShowLevel(own->hp);
  if (SoundManager* sound = own->sound.Get()) sound->Play(2, 0);
  if (sceneObject().ActiveInHierarchy() && own->hp == 0) {
    StartRoutine(SparkDelay());
  } else {
    CrumbAnim();
  }
  // A pigeon's pick wears the bread down like a player's but scores nothing.
  if (byPlayer) {
    if (MatchManager* match = MatchManager::Instance()) match->AddScore(caller, points * (before - own->hp));
  }
}

void Bread::CrumbAnim() {
  ClipPlayer* crumbs = crumbAnim.Get();
  if (!crumbs) return;
  crumbs->transform().Rotate({0, Random::Range(0.0f, 360.0f), 0});
  crumbs->Play();
}

// The body and collider are switched off before the wait, so the bread stays put while the crumb
// clip plays out; only then does it go back to the pool.
Task Bread::SparkDelay() {
  if (Rigidbody* body = rigid.Get()) body->isKinematic = true;
  CrumbAnim();
  Item* own = item.Get();
  if (Renderer* arrow = own ? own->arrow.Get() : nullptr) arrow->SetEnabled(false);
  if (Collider* c = coll.Get()) c->SetEnabled(false);
  if (SceneObject* radar = own ? own->radar.Get() : nullptr) radar->SetActive(false);
  co_await cac;
  if (Item* still = item.Get()) still->RemoveFromPool();
}

Task Bread::WaitForArrow() {
  co_await scl;
  const Item* own = item.Get();
  if (Renderer* arrow = own ? own->arrow.Get() : nullptr) arrow->SetEnabled(true);
}

void Bread::Grab() {
  const Item* own = item.Get();
  // A grab leaves the trail allowed only if the item is static at this moment, so `isStatic` must
  // be read before anything clears it. After any other grab, `Drop` does nothing.
  firstThrow = own && own->isStatic;
  if (TrailRenderer* t = trail.Get()) t->SetEnabled(false);
}

void Bread::Drop() {
  if (!firstThrow) return;
  if (TrailRenderer* t = trail.Get()) t->SetEnabled(true);
  // Later drops show no trail until a grab of a static item or a new activation sets the flag
  // again.
  firstThrow = false;
}

void Bread::OnContactEnter(const Collision& /*contact*/) {
  // The trail stays on for `trt` after the contact instead of vanishing at once.
  if (trail) StartRoutine(TrailDestroyer());
}

Task Bread::TrailDestroyer() {
  co_await trt;
  if (TrailRenderer* t = trail.Get()) t->SetEnabled(false);
}

PECK_COMPONENT(Bread) {
  type.Field("forceArrow", &Bread::forceArrow)
      .Field("breadLevels", &Bread::breadLevels)
      .Field("crumbAnim", &Bread::crumbAnim)
      .Field("crumbMesh", &Bread::crumbMesh)
      .Field("rend", &Bread::rend)
      .Field("item", &Bread::item)
      .Field("points", &Bread::points)
      .Field("trail", &Bread::trail)
      .Field("firstThrow", &Bread::firstThrow)
      .Field("rigid", &Bread::rigid)
      .Field("coll", &Bread::coll)
      .Field("rayHit", &Bread::rayHit)
      .Operation("CallHit", &Bread::CallHit)
      .Operation("Grab", &Bread::Grab)
      .Operation("Drop", &Bread::Drop);
}

}  // namespace peck
