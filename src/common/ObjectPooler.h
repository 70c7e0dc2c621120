#pragma once
// The level's object pools: copies of templates made when the level starts and handed out on request.

#include <vector>

#include "common/ObjectPoolItem.h"
#include "platform/Component.h"

namespace peck {

/// One per level. Fills every pool on its first frame; callers address pools by position
/// (`Instance()->poolItems[position]`), and several positions are fixed for the whole game:
/// 0 bread, 3/4/7 pickups with pointer arrows, 5 cloud bursts, 6 bomb ground mark, 8 droppings, 9 crumbs.
class ObjectPooler : public Component {
 public:
  /// The live pooler (the newest one created), or nullptr.
  static ObjectPooler* Instance();

  /// The pools, in scene-data order; a pool's position here is its pool id.
  std::vector<ObjectPoolItem> poolItems;
  /// What an exhausted pool that may not grow hands out.
  Ref<SceneObject> nullObject;

  /// The first free copy of the pool (not active in the hierarchy), else a new copy when the pool may
  /// grow, else `nullObject` (logging "out of <template>"). The copy comes back still inactive and has
  /// been appended to `item.activeObjects`; placing and activating it is the caller's job.
  SceneObject* GetPooledObject(ObjectPoolItem& item);
  /// Gives `go` back: switches it off and takes it off the active list; a pool grown beyond its
  /// `amount` destroys it instead, so it shrinks back as copies come back.
  void DropPooledObject(ObjectPoolItem& item, SceneObject* go);
  /// Makes one more inactive copy of the pool's template, registers it with the pool's id and appends it
  /// to `item.pooledObjects`. Returns nullptr (with an error) when the pool has no template.
  SceneObject* InstantiateSingle(ObjectPoolItem& item);

  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void InstantiateMultiple(ObjectPoolItem& item);
  /// Position of `item` in poolItems, or -1 when it belongs to no pool of this pooler.
  int PositionOf(const ObjectPoolItem& item) const;
};

}  // namespace peck
