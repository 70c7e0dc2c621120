#include "common/ObjectPooler.h"

#include <algorithm>
#include <string>

#include "common/PoolId.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace peck {

ObjectPooler* ObjectPooler::Instance() { return InstanceOf<ObjectPooler>(); }

void ObjectPooler::OnCreate() { SetInstanceOf(this); }

void ObjectPooler::OnFirstFrame() {
  for (std::size_t i = 0; i < poolItems.size(); ++i) {
    ObjectPoolItem& item = poolItems[i];
    InstantiateMultiple(item);
    // Objects that scene data listed join the pool too; those switched on at the start count as handed out.
    for (const Ref<SceneObject>& entry : item.pooledObjects) {
      SceneObject* go = entry.Get();
      if (!go) continue;
      if (PoolId* id = go->GetComponent<PoolId>()) id->poolId = static_cast<int>(i);
      if (go->ActiveSelf()) item.activeObjects.push_back(entry);
    }
    // Room for every copy at once, so that takes allocate nothing while a free copy exists.
    item.activeObjects.reserve(item.pooledObjects.size());
  }
}

SceneObject* ObjectPooler::GetPooledObject(ObjectPoolItem& item) {
  for (const Ref<SceneObject>& entry : item.pooledObjects) {
    SceneObject* go = entry.Get();
    // An entry destroyed from outside the pool reads as missing: it is no free copy.
    if (go && !go->ActiveInHierarchy()) {
      item.activeObjects.push_back(entry);
      return go;
    }
  }
  if (item.shouldExpand) {
    if (SceneObject* go = InstantiateSingle(item)) {
      item.activeObjects.emplace_back(go);
      return go;
    }
  }
  const SceneObject* original = item.poolObject.Get();
  Debug::LogError("out of " + (original ? original->Name() : std::string()));
  return nullObject.Get();
}

void ObjectPooler::DropPooledObject(ObjectPoolItem& item, SceneObject* go) {
  if (!go) return;
  go->SetActive(false);
  const Ref<SceneObject> ref(go);
  auto handedOut = std::find(item.activeObjects.begin(), item.activeObjects.end(), ref);
  // An object that is not handed out keeps everything but its active flag, even in a grown pool.
  if (handedOut == item.activeObjects.end()) return;
  if (item.shouldExpand && item.pooledObjects.size() > static_cast<std::size_t>(std::max(item.amount, 0))) {
    // The copy is destroyed, so no entry of it may stay behind (a copy taken twice stands twice).
    std::erase(item.pooledObjects, ref);
    std::erase(item.activeObjects, ref);
    SceneObject::Destroy(go);
    return;
  }
  item.activeObjects.erase(handedOut);
}

SceneObject* ObjectPooler::InstantiateSingle(ObjectPoolItem& item) {
  const SceneObject* original = item.poolObject.Get();
  const int position = PositionOf(item);
  if (!original) {
    Debug::LogError("POOL " + std::to_string(position) + " HAS NO poolObject TO COPY");
    return nullptr;
  }
  SceneObject* go = SceneObject::Instantiate(*original);
  go->SetActive(false);
  item.pooledObjects.emplace_back(go);
  // Every copy may be handed out at once: the list of those out has room for all of them.
  if (item.activeObjects.capacity() < item.pooledObjects.size()) item.activeObjects.reserve(item.pooledObjects.capacity());
  if (PoolId* id = go->GetComponent<PoolId>())
    id->poolId = position;
  else
    Debug::LogWarning("POOL " + std::to_string(position) + " TEMPLATE " + original->Name() + " HAS NO PoolId");
  return go;
}

void ObjectPooler::InstantiateMultiple(ObjectPoolItem& item) {
  for (int n = 0; n < item.amount; ++n) InstantiateSingle(item);
}

int ObjectPooler::PositionOf(const ObjectPoolItem& item) const {
  for (std::size_t i = 0; i < poolItems.size(); ++i)
    if (&poolItems[i] == &item) return static_cast<int>(i);
  return -1;
}

PECK_COMPONENT(ObjectPooler) {
  type.Field("poolItems", &ObjectPooler::poolItems).Field("nullObject", &ObjectPooler::nullObject);
}

}  // namespace peck
