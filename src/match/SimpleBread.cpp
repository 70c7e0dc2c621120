/*
 * Bread that is eaten in steps. RayHit holds who pecked and how hard; CallHit takes the damage off
 * hp, shows the mesh for what is left and plays sound and crumbs. The hit that leaves hp at 0 goes
 * through SparkDelay, which also switches the collider off.
 */
#include "match/SimpleBread.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/MeshFilter.h"
#include "platform/rendering/Renderer.h"
#include "player/RayHit.h"

namespace peck {

void SimpleBread::OnCreate() {
  const ClipPlayer* crumbs = crumbAnim.Get();
  cac = WaitSeconds{crumbs && crumbs->clip ? crumbs->clip->length : 0};
}

void SimpleBread::OnActivate() {
  ShowLevel();
  if (Renderer* crumbs = crumbMesh.Get()) crumbs->SetEnabled(false);
}

void SimpleBread::OnDeactivate() {
  if (Renderer* crumbs = crumbMesh.Get()) crumbs->SetEnabled(false);
}

void SimpleBread::ShowLevel() {
  MeshFilter* filter = rend.Get();
  // hp is the index: with four meshes, hp 3 shows the last and hp 0 the first. An hp beyond the
  // list leaves the mesh as it is.
  if (filter && hp >= 0 && static_cast<std::size_t>(hp) < breadLevels.size()) filter->mesh = breadLevels[hp];
}

void SimpleBread::CallHit() {
  const RayHit* hit = rayHit.Get();
  const SceneObject* caller = hit ? hit->caller.Get() : nullptr;
  if (!caller) return;
  // A player's hit counts whether or not it is an attack; a pigeon's counts when it is not one.
  // Other callers are ignored.
  if (!caller->CompareTag("player") && !(caller->CompareTag("pigeon") && !hit->isAttack)) return;
  // Held at 0 so hp stays a valid index: hp 3 with damage 1 leaves 2, hp 1 with damage 2 leaves 0.
  hp = std::max(hp - hit->damage, 0);
  ShowLevel();
  if (SoundManager* set = sound.Get()) set->Play(1, 0);
  if (hp > 0) {
    CrumbAnim();
  } else if (sceneObject().ActiveInHierarchy()) {
    StartRoutine(SparkDelay());
  }
}

void SimpleBread::CrumbAnim() {
  ClipPlayer* crumbs = crumbAnim.Get();
  if (!crumbs) return;
  // Turns on from the previous heading by a random amount, so repeated bursts look different.
  crumbs->transform().Rotate({0, Random::Range(0.0f, 360.0f), 0});
  crumbs->Play();
}

Task SimpleBread::SparkDelay() {
  CrumbAnim();
  if (Collider* c = coll.Get()) c->SetEnabled(false);
  co_await cac;
}

void SimpleBread::OnContactEnter(const Collision& /*contact*/) {
  const Rigidbody* body = rigid.Get();
  // The bread's own speed goes along with the sound, or 0 without a body.
  if (SoundManager* set = sound.Get()) set->Play(0, body ? body->velocity.Magnitude() : 0);
}

PECK_COMPONENT(SimpleBread) {
  type.Field("breadLevels", &SimpleBread::breadLevels)
      .Field("hp", &SimpleBread::hp)
      .Field("crumbAnim", &SimpleBread::crumbAnim)
      .Field("crumbMesh", &SimpleBread::crumbMesh)
      .Field("rend", &SimpleBread::rend)
      .Field("coll", &SimpleBread::coll)
      .Field("rayHit", &SimpleBread::rayHit)
      .Field("sound", &SimpleBread::sound)
      .Field("rigid", &SimpleBread::rigid)
      .Operation("CallHit", &SimpleBread::CallHit);
}

}  // namespace peck
