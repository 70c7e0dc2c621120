#include "common/ScaleDissolve.h"

#include "ai/AI_Methods.h"
#include "common/ObjectPooler.h"
#include "common/PoolId.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

namespace peck {

void ScaleDissolve::OnFrame() {
  ObjectPooler* p = pooler.Get();
  if (!p) return;
  if (pool < 0 || static_cast<std::size_t>(pool) >= p->poolItems.size()) {
    if (!warned_) Debug::LogWarning("ScaleDissolve: the pooler has no pool " + std::to_string(pool));
    warned_ = true;
    return;
  }
  t = Time::DeltaTime() * speed;
  const Vector3 shrink(t, t, t);
  std::vector<Ref<SceneObject>>& list = p->poolItems[static_cast<std::size_t>(pool)].activeObjects;
  // Backwards: a returned object leaves the list, and the entries still to shrink lie before it.
  for (std::size_t i = list.size(); i-- > 0;) {
    if (i >= list.size()) continue;  // a return may take more than one entry off
    SceneObject* go = list[i].Get();
    if (!go) continue;
    Transform& tr = go->transform();
    tr.SetLocalScale(tr.LocalScale() - shrink);
    if (tr.LocalScale().x > 0) continue;
    const PoolId* id = go->GetComponent<PoolId>();
    AI_Methods::RemoveFromPool(go, id ? id->poolId : -1);
  }
}

PECK_COMPONENT(ScaleDissolve) {
  type.Field("pooler", &ScaleDissolve::pooler)
      .Field("pool", &ScaleDissolve::pool)
      .Field("speed", &ScaleDissolve::speed)
      .Field("t", &ScaleDissolve::t);
}

}  // namespace peck
