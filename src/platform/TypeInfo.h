#pragma once
// What the engine knows about component types: their names, fields, operations and enums, and the one
// list that holds them. Registration blocks (platform/Registry.h) fill these records; the scene loader,
// hooks, template copies and tools read them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/Hook.h"
#include "platform/Object.h"

namespace peck {

class Collider;
class Component;
struct Collision;
struct DataNode;
class LoadContext;

/// Names and values of an enum, for scene data and hook arguments.
struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
  const std::pair<std::string, int>* Find(std::string_view valueName) const;
};

template <class E>
struct EnumSlot {
  static inline EnumInfo* info = nullptr;
};
/// Registers the names of an enum (once, from a registration block).
template <class E>
void RegisterEnum(std::string name, std::vector<std::pair<std::string, E>> values) {
  static EnumInfo info;
  info.name = std::move(name);
  info.values.clear();
  for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<int>(v));
  EnumSlot<E>::info = &info;
}

/// One field of a component or record: how to read it from scene data, copy it and remap its references.
struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<bool(void* owner, const DataNode& node, LoadContext& context)> load;
  std::function<void(void* dst, const void* src)> copy;
  std::function<void(void* owner, const RefRemap& remap)> remap;  // empty when the field holds no reference
  /// The field's storage inside an owner, and the C++ type stored there (for inspectors and for code
  /// that reaches a type it knows only by its registered name).
  std::function<void*(void* owner)> address;
  std::type_index valueType = typeid(void);
};

/// A public operation that hooks can call, with at most one constant argument.
struct OperationInfo {
  std::string name;
  ArgKind argument = ArgKind::None;
  const EnumInfo* enumInfo = nullptr;
  std::function<void(Object& target, const HookArgument& argument)> invoke;
};

/// Everything the engine knows about one component type.
class ComponentType {
 public:
  std::string name;
  std::type_index cppType = typeid(void);
  const ComponentType* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;
  std::uint8_t moments = 0;
  /// Components of types with a lower order get their per-frame, after-frame and physics-step calls
  /// before those of higher orders; within one order they run in creation order. 0 unless registered.
  int frameOrder = 0;
  std::vector<FieldInfo> fields;          // own fields; base fields are found through `base`
  std::vector<OperationInfo> operations;  // own operations; likewise

  const FieldInfo* FindField(std::string_view fieldName) const;
  const OperationInfo* FindOperation(std::string_view operationName) const;
  /// Fields of this type and its bases, bases first.
  std::vector<const FieldInfo*> AllFields() const;
  /// Names of the operations of this type and its bases, for "did you mean" messages.
  std::vector<std::string_view> OperationNames() const;
  /// Whether this type is `other` or registered as derived from it.
  bool IsA(const ComponentType& other) const;
};

/// The one list of component types.
class Registry {
 public:
  static Registry& Get();
  const ComponentType* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<ComponentType>>& Types() const { return types_; }
  /// Names of every type, for "did you mean" messages.
  std::vector<std::string_view> Names() const;
  ComponentType& Add(std::string name, std::type_index cppType);
  /// Operations of the scene object itself, callable from hooks ("SetActive").
  const OperationInfo* FindObjectOperation(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<ComponentType>> types_;
};

/// Which per-frame moments a component type overrides, found at compile time so that the scheduler
/// calls only the components that do something in that moment.
template <class T>
constexpr std::uint8_t MomentsOf() {
  std::uint8_t bits = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) bits |= 1;
  if constexpr (!std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>) bits |= 2;
  if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) bits |= 4;
  // Listeners of trigger and contact moments: pairs nobody listens to are not reported each step.
  using TriggerMoment = void (Component::*)(Collider&);
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerMoment> ||
                !std::is_same_v<decltype(&T::OnTriggerStay), TriggerMoment> ||
                !std::is_same_v<decltype(&T::OnTriggerExit), TriggerMoment>)
    bits |= 8;
  using ContactMoment = void (Component::*)(const Collision&);
  if constexpr (!std::is_same_v<decltype(&T::OnContactEnter), ContactMoment> ||
                !std::is_same_v<decltype(&T::OnContactStay), ContactMoment> ||
                !std::is_same_v<decltype(&T::OnContactExit), ContactMoment>)
    bits |= 16;
  // Stays come every step for every touching pair: they go only to the objects that take them.
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), TriggerMoment>) bits |= 32;
  if constexpr (!std::is_same_v<decltype(&T::OnContactStay), ContactMoment>) bits |= 64;
  return bits;
}

template <class T>
struct TypeSlot {
  static inline ComponentType* type = nullptr;
};

template <class T>
ComponentType& EnsureType(std::string_view name = {}) {
  if (!TypeSlot<T>::type) {
    ComponentType& t = Registry::Get().Add(name.empty() ? typeid(T).name() : std::string(name), typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      t.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    t.moments = MomentsOf<T>();
    TypeSlot<T>::type = &t;
  } else if (!name.empty()) {
    TypeSlot<T>::type->name = std::string(name);
  }
  return *TypeSlot<T>::type;
}

/// The registered type of T; a type used before its registration block ran is registered on the spot.
template <class T>
const ComponentType& TypeOf() {
  return EnsureType<T>();
}
template <class T>
const ComponentType* ComponentTypeIfRegistered() {
  return &EnsureType<T>();
}

}  // namespace peck
