/*
 * Registers the fields of a pool record by name so that scene data can fill them; ObjectPooler
 * does the pooling itself.
 */
#include "common/ObjectPoolItem.h"

#include "platform/Registry.h"

namespace peck {

void ObjectPoolItem::Describe(RecordBuilder<ObjectPoolItem>& record) {
  record.Field("poolObject", &ObjectPoolItem::poolObject)
      .Field("amount", &ObjectPoolItem::amount)
      .Field("shouldExpand", &ObjectPoolItem::shouldExpand)
      .Field("pooledObjects", &ObjectPoolItem::pooledObjects)
      .Field("activeObjects", &ObjectPoolItem::activeObjects);
}

}  // namespace peck
