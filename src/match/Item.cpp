#include "match/Item.h"

#include <cmath>
#include <string>

#include "audio/SoundManager.h"
#include "common/GenericScripts.h"
#include "common/ObjectPooler.h"
#include "common/PoolId.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Renderer.h"

namespace peck {

void Item::RadialSlot::Describe(RecordBuilder<RadialSlot>& record) {
  record.Field("busy", &RadialSlot::busy).Field("slot", &RadialSlot::slot);
}

Item::RadialSlot::RadialSlot(SceneObject* owner, Vector3 localPos, int i) {
  SceneObject* marker = SceneObject::Create("RS" + std::to_string(i), owner);
  marker->transform().SetLocalPosition(localPos);
  slot = marker;
}

void Item::OnCreate() {
  if (SceneObject* center = radialCenter.Get()) {
    radials.clear();
    radials.reserve(static_cast<std::size_t>(slots > 0 ? slots : 0));
    for (int i = 0; i < slots; ++i) {
      // Slot 0 on the centre's +z, the others at equal angles turning towards +x.
      const float theta = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(slots);
      radials.emplace_back(center, Vector3{Mathf::Sin(theta) * radialScale, 0, Mathf::Cos(theta) * radialScale}, i);
    }
  }
  scd = WaitSeconds{scaleDelay};
  // Every pickup needs these two; the steps that use them are skipped without them.
  if (!coll) Debug::LogWarning("ITEM " + sceneObject().Name() + " HAS NO coll");
  if (!sound) Debug::LogWarning("ITEM " + sceneObject().Name() + " HAS NO sound");
}

void Item::OnActivate() {
  hp = setHp;
  StartRoutine(ItemLoop());
  if (SceneObject* marker = radar.Get()) marker->SetActive(false);
  if (Renderer* pointer = arrow.Get()) pointer->SetEnabled(false);
  // A pickup handed out already outside the play volume went straight back in ItemLoop's first step:
  // it is off again, and a switched-off object runs no growth.
  if (sceneObject().ActiveInHierarchy()) StartRoutine(ScaleDelay());
  for (RadialSlot& radial : radials) radial.Reset();
}

void Item::OnDeactivate() {
  transform().SetLocalScale(Vector3::One());
  if (SceneObject* marker = radar.Get()) marker->SetActive(false);
  StopAllRoutines();
}

void Item::OnPhysicsStep() {
  // The ring keeps its world orientation however the pickup tumbles.
  if (SceneObject* center = radialCenter.Get()) center->transform().SetRotation(Quaternion::Identity());
}

void Item::OnContactEnter(const Collision& /*contact*/) {
  // A pickup without a body (bad scene data) still sounds its impact, as if it were at rest.
  const Rigidbody* body = rigid.Get();
  if (SoundManager* set = sound.Get()) set->Play(0, body ? body->velocity.Magnitude() : 0);
}

void Item::OnDestroy() {
  // The marker may live under the HUD while it is shown, so it does not go with the pickup by itself.
  if (SceneObject* marker = radar.Get()) SceneObject::Destroy(marker);
}

void Item::Grab(SceneObject* g) {
  grabber = g;
  isGrabbed = true;
  if (Rigidbody* body = rigid.Get()) body->isKinematic = true;
  if (NavMeshObstacle* o = obstacle.Get()) o->SetEnabled(false);
  if (Collider* c = coll.Get()) c->SetEnabled(false);
  GrabEvent.Invoke();
}

void Item::Drop() {
  grabber.Reset();
  isGrabbed = false;
  if (Rigidbody* body = rigid.Get()) body->isKinematic = false;
  if (NavMeshObstacle* o = obstacle.Get()) o->SetEnabled(true);
  if (Collider* c = coll.Get()) c->SetEnabled(true);
  DropEvent.Invoke();
}

void Item::GrandmaGrab() {
  isStatic = true;
  Grab(nullptr);
}

void Item::GrandmaThrow() {
  isStatic = false;
  if (SoundManager* set = sound.Get()) set->Play(1, 0);
  if (SceneObject* marker = radar.Get()) marker->SetActive(true);
  if (Renderer* pointer = arrow.Get()) pointer->SetEnabled(true);
  Drop();
}

void Item::RemoveFromPool() {
  SceneObject& self = sceneObject();
  const PoolId* id = self.GetComponent<PoolId>();
  if (!id) Debug::LogWarning("ITEM " + self.Name() + " HAS NO PoolId: DESTROYED");
  const int poolId = id ? id->poolId : -1;
  if (poolId == -1) {
    SceneObject::Destroy(&self);
    return;
  }
  if (SceneObject* marker = radar.Get()) marker->transform().SetParent(&transform());
  ObjectPooler* pooler = ObjectPooler::Instance();
  if (!pooler || poolId < 0 || static_cast<std::size_t>(poolId) >= pooler->poolItems.size()) {
    // A registration that names no pool of this level: the pickup leaves play all the same, so that a lost
    // one does not keep falling.
    Debug::LogError("ITEM " + self.Name() + " HAS POOL ID " + std::to_string(poolId) + " BUT NO SUCH POOL");
    self.SetActive(false);
    return;
  }
  pooler->DropPooledObject(pooler->poolItems[static_cast<std::size_t>(poolId)], &self);
}

bool Item::IsLost() const {
  const Vector3 p = transform().Position();
  return p.y < deathPlane || std::fabs(p.x) > 1000 || std::fabs(p.z) > 1000 || p.y > 1000;
}

Task Item::ItemLoop() {
  while (sceneObject().ActiveSelf()) {
    if (IsLost()) RemoveFromPool();
    co_await NextFrame{};
  }
}

Task Item::ScaleDelay() {
  co_await scd;
  // The growth runs on the shared scaling component, so switching the pickup off does not stop it.
  if (GenericScripts* scripts = GenericScripts::Instance()) scripts->ScaleTo(&sceneObject(), scaleTime, 1, true);
}

PECK_COMPONENT(Item) {
  type.Field("deathPlane", &Item::deathPlane)
      .Field("hp", &Item::hp)
      .Field("setHp", &Item::setHp)
      .Field("coll", &Item::coll)
      .Field("isGrabbed", &Item::isGrabbed)
      .Field("grabber", &Item::grabber)
      .Field("isStatic", &Item::isStatic)
      .Field("scaleDelay", &Item::scaleDelay)
      .Field("scaleTime", &Item::scaleTime)
      .Field("rigid", &Item::rigid)
      .Field("sound", &Item::sound)
      .Field("arrow", &Item::arrow)
      .Field("DropEvent", &Item::DropEvent)
      .Field("GrabEvent", &Item::GrabEvent)
      .Field("radar", &Item::radar)
      .Field("radialCenter", &Item::radialCenter)
      .Field("obstacle", &Item::obstacle)
      .Field("radialScale", &Item::radialScale)
      .Field("slots", &Item::slots)
      .Field("radials", &Item::radials)
      .Operation("Grab", &Item::Grab)
      .Operation("Drop", &Item::Drop)
      .Operation("GrandmaGrab", &Item::GrandmaGrab)
      .Operation("GrandmaThrow", &Item::GrandmaThrow)
      .Operation("RemoveFromPool", &Item::RemoveFromPool);
}

}  // namespace peck
