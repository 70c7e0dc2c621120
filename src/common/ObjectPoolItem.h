#pragma once
// One pool of the level's pooler: a template, how many copies to make, and the copies.

#include <vector>

#include "platform/Object.h"
#include "platform/SceneObject.h"

namespace peck {

template <class R>
class RecordBuilder;

/// One pool, set by scene data. Its position in ObjectPooler::poolItems is its pool id.
struct ObjectPoolItem {
  /// The stored template the pool copies; it carries a PoolId.
  Ref<SceneObject> poolObject;
  /// Copies made when the level starts, and the size a grown pool shrinks back to.
  int amount = 0;
  /// Whether the pool may grow beyond `amount` when every copy is in use.
  bool shouldExpand = false;
  /// Every copy the pool owns, in creation order (scene data may list objects placed in the level).
  std::vector<Ref<SceneObject>> pooledObjects;
  /// Copies handed out and not yet given back, in hand-out order.
  std::vector<Ref<SceneObject>> activeObjects;

  static void Describe(RecordBuilder<ObjectPoolItem>& record);
};

}  // namespace peck
