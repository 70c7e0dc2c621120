#include "common/DelayDissolve.h"

#include "common/ObjectPooler.h"
#include "common/PoolId.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/physics/Collider.h"

namespace peck {

namespace {
// Switches the object off and gives it back to the pool its id names; an unregistered object is destroyed.
void RemoveFromPool(SceneObject& go, PoolId* id) {
  go.SetActive(false);
  if (!id || id->poolId == -1) {
    if (id) id->DestroyError();
    else {
      Debug::LogWarning("ITEM NOT REGISTERED IN POOLER IS BEING DESTROYED");
      SceneObject::Destroy(&go);
    }
    return;
  }
  ObjectPooler* pooler = ObjectPooler::Instance();
  if (!pooler || id->poolId < 0 || static_cast<std::size_t>(id->poolId) >= pooler->poolItems.size()) {
    Debug::LogWarning("DelayDissolve: " + go.Name() + " names pool " + std::to_string(id->poolId) +
                      ", which the level's pooler does not have; left switched off");
    return;
  }
  pooler->DropPooledObject(pooler->poolItems[static_cast<std::size_t>(id->poolId)], &go);
}
}  // namespace

void DelayDissolve::OnCreate() { wait.seconds = delayTime; }

void DelayDissolve::OnActivate() { StartRoutine(Dissolve()); }

Task DelayDissolve::Dissolve() {
  if (Collider* c = coll.Get()) c->SetEnabled(true);
  co_await wait;
  if (Collider* c = coll.Get()) c->SetEnabled(false);
  while (transform().LocalScale().x > 0) {
    t = Time::DeltaTime() * dissolveSpeed;
    transform().SetLocalScale(transform().LocalScale() - Vector3(t, t, t));
    co_await NextFrame{};
  }
  RemoveFromPool(sceneObject(), poolId.Get());
}

PECK_COMPONENT(DelayDissolve) {
  type.Field("coll", &DelayDissolve::coll)
      .Field("poolId", &DelayDissolve::poolId)
      .Field("delayTime", &DelayDissolve::delayTime)
      .Field("dissolveSpeed", &DelayDissolve::dissolveSpeed)
      .Field("t", &DelayDissolve::t);
}

}  // namespace peck
