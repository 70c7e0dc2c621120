/*
 * Registers the pool id as a data field and offers a logged way to destroy an object that has no
 * pool.
 */
#include "common/PoolId.h"

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

void PoolId::DestroyError() {
  Debug::LogWarning("ITEM NOT REGISTERED IN POOLER IS BEING DESTROYED");
  SceneObject::Destroy(&sceneObject());
}

PECK_COMPONENT(PoolId) {
  type.Field("poolId", &PoolId::poolId).Operation("DestroyError", &PoolId::DestroyError);
}

}  // namespace peck
