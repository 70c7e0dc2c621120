/*
 * Runs a leftover's end as one routine per activation: lie, shrink, return to the pool.
 */
#include "common/DelayDissolve.h"

#include "ai/AI_Methods.h"
#include "common/PoolId.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/physics/Collider.h"

namespace peck {

// Copied once here, so changing delayTime later does not alter the wait.
void DelayDissolve::OnCreate() { wait.seconds = delayTime; }

void DelayDissolve::OnActivate() { StartRoutine(Dissolve()); }

Task DelayDissolve::Dissolve() {
  if (Collider* c = coll.Get()) c->SetEnabled(true);
  co_await wait;
  if (Collider* c = coll.Get()) c->SetEnabled(false);
  // Only x is tested; from scale 1 at speed 2 this takes about half a second, and the last step
  // may end below 0.
  while (transform().LocalScale().x > 0) {
    t = Time::DeltaTime() * dissolveSpeed;
    transform().SetLocalScale(transform().LocalScale() - Vector3(t, t, t));
    co_await NextFrame{};
  }
  const PoolId* id = poolId.Get();
  // Without a PoolId component the id passed is -1.
  AI_Methods::RemoveFromPool(&sceneObject(), id ? id->poolId : -1);
}

PECK_COMPONENT(DelayDissolve) {
  type.Field("coll", &DelayDissolve::coll)
      .Field("poolId", &DelayDissolve::poolId)
      .Field("delayTime", &DelayDissolve::delayTime)
      .Field("dissolveSpeed", &DelayDissolve::dissolveSpeed)
      .Field("t", &DelayDissolve::t);
}

}  // namespace peck
