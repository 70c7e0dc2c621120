#pragma once
// The bridge to the player's neighbours that are not built yet: reached by their registered type name.

#include <string_view>
#include <typeindex>

#include "platform/Hook.h"
#include "platform/Object.h"
#include "platform/TypeInfo.h"

namespace peck {

class Component;
class ComponentType;
class SceneObject;

/// A link to the component of one registered type (named, not included) on an object that scene data
/// names. It is the bridge to neighbours whose types are not built yet (the menus' calibration bread, the
/// match-end buttons): they connect through scene data alone, and once such a type exists its users hold a typed reference and call
/// it directly instead. Every use is skipped while the object, the component, the operation or the field is
/// missing. Lookups compare names and allocate nothing.
class NeighbourLink {
 public:
  /// `typeName` must outlive the link (a string literal).
  explicit constexpr NeighbourLink(std::string_view typeName) : typeName_(typeName) {}

  /// The registered type, or nullptr while no such type is registered.
  const ComponentType* Type() const;
  /// The component of this type on `object`, or nullptr.
  Component* On(SceneObject* object) const;
  /// The live singleton of this type (its static Instance), or nullptr.
  Component* Instance() const;

  /// Calls a registered operation of the component on `object`; false when anything is missing.
  bool Call(SceneObject* object, std::string_view operation, const HookArgument& argument = {}) const;
  /// Calls a registered operation on a component of any type.
  static bool CallOn(Component* component, std::string_view operation, const HookArgument& argument = {});

  /// A registered field of the component on `object`, typed; nullptr when missing or of another type.
  template <class V>
  V* Field(SceneObject* object, std::string_view field) const {
    return FieldOf<V>(On(object), field);
  }
  template <class V>
  static V* FieldOf(Component* component, std::string_view field) {
    return static_cast<V*>(RawField(component, field, typeid(V)));
  }
  /// Target of a registered reference field (to an object or a component of any type), or nullptr.
  static Object* ReferenceOf(Component* component, std::string_view field);

 private:
  static void* RawField(Component* component, std::string_view field, std::type_index type);
  std::string_view typeName_;
  mutable const ComponentType* type_ = nullptr;
};

}  // namespace peck
