/*
 * Reaches components by their registered type name, so callers need not know the class. A lookup
 * finds the component, on an object or as the world's single instance; operations and fields are
 * then found by name in its type record. A missing link gives null or false instead of an error.
 */
#include "player/NeighbourLink.h"

#include "platform/Component.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace peck {

const ComponentType* NeighbourLink::Type() const {
  // Types register from static initialisers, so once found the pointer stays valid.
  if (!type_) type_ = Registry::Get().Find(typeName_);
  return type_;
}

Component* NeighbourLink::On(SceneObject* object) const {
  const ComponentType* type = object ? Type() : nullptr;
  return type ? object->GetComponent(*type) : nullptr;
}

Component* NeighbourLink::Instance() const {
  const ComponentType* type = Type();
  World* world = World::CurrentOrNull();
  return type && world ? world->Singleton(type->cppType) : nullptr;
}

bool NeighbourLink::Call(SceneObject* object, std::string_view operation, const HookArgument& argument) const {
  return CallOn(On(object), operation, argument);
}

bool NeighbourLink::CallOn(Component* component, std::string_view operation, const HookArgument& argument) {
  if (!component) return false;
  const OperationInfo* op = component->Type().FindOperation(operation);
  if (!op) return false;
  // An Int argument also fits an Enum operation, but an Enum argument does not fit an Int one.
  const bool fits = op->argument == argument.kind ||
                    (op->argument == ArgKind::Enum && argument.kind == ArgKind::Int);
  if (!fits) return false;
  op->invoke(*component, argument);
  return true;
}

void* NeighbourLink::RawField(Component* component, std::string_view field, std::type_index type) {
  if (!component) return nullptr;
  const FieldInfo* info = component->Type().FindField(field);
  // The caller casts the untyped pointer, so the value type must match exactly.
  if (!info || !info->address || info->valueType != type) return nullptr;
  return info->address(component);
}

Object* NeighbourLink::ReferenceOf(Component* component, std::string_view field) {
  if (!component) return nullptr;
  const FieldInfo* info = component->Type().FindField(field);
  if (!info || !info->address) return nullptr;
  // The type name is checked before the cast below, which would otherwise read unrelated bytes as
  // an id.
  if (info->typeName != "object reference" && info->typeName != "component reference") return nullptr;
  // Every Ref<T> is a standard-layout wrapper of one ObjectId, whatever T is.
  static_assert(sizeof(Ref<Object>) == sizeof(ObjectId));
  const ObjectId id = *reinterpret_cast<const ObjectId*>(info->address(component));
  return ResolveObject(id);
}

}  // namespace peck
