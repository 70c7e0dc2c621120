#pragma once
// Registration blocks: the names, fields and operations of each component type, listed once next to it.
//
//   PECK_COMPONENT(GyroData) {
//     type.Field("zTreshold", &GyroData::zTreshold)
//         .Field("Call", &GyroData::Call)
//         .Operation("Recalibrate", &GyroData::Recalibrate);
//   }
//
// The records they fill are in platform/TypeInfo.h; the field decoders in platform/scene/FieldCodec.h.

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Component.h"
#include "platform/Hook.h"
#include "platform/SceneObject.h"
#include "platform/TypeInfo.h"
#include "platform/scene/FieldCodec.h"

namespace peck {

// ---- Operations ----

template <class A>
constexpr ArgKind ArgKindOf() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_enum_v<D>) return ArgKind::Enum;
  else if constexpr (std::is_integral_v<D>) return ArgKind::Int;
  else if constexpr (std::is_floating_point_v<D>) return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
  else if constexpr (std::is_same_v<D, SceneObject*> || std::is_same_v<D, Ref<SceneObject>>) return ArgKind::Object;
  else static_assert(sizeof(D) == 0, "a hook operation takes bool, int, float, string, enum or a scene object");
}

template <class A>
decltype(auto) ArgumentValue(const HookArgument& a) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, bool>) return a.boolValue;
  else if constexpr (std::is_enum_v<D>) return static_cast<D>(a.intValue);
  else if constexpr (std::is_integral_v<D>) return static_cast<D>(a.intValue);
  else if constexpr (std::is_floating_point_v<D>) return static_cast<D>(a.floatValue);
  else if constexpr (std::is_same_v<D, std::string>) return (a.stringValue);
  else if constexpr (std::is_same_v<D, std::string_view>) return std::string_view(a.stringValue);
  else if constexpr (std::is_same_v<D, SceneObject*>) return a.objectValue.Get();
  else return (a.objectValue);
}

template <class T, class R>
OperationInfo MakeOperation(std::string name, R (T::*fn)()) {
  return {std::move(name), ArgKind::None, nullptr,
          [fn](Object& o, const HookArgument&) { (static_cast<T&>(o).*fn)(); }};
}
template <class T, class R, class A>
OperationInfo MakeOperation(std::string name, R (T::*fn)(A)) {
  const EnumInfo* info = nullptr;
  if constexpr (std::is_enum_v<std::remove_cvref_t<A>>) info = EnumSlot<std::remove_cvref_t<A>>::info;
  return {std::move(name), ArgKindOf<A>(), info,
          [fn](Object& o, const HookArgument& a) { (static_cast<T&>(o).*fn)(ArgumentValue<A>(a)); }};
}

// ---- Component types ----

/// Builder handed to a registration block.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}
  TypeBuilder& Field(std::string name, auto member) {
    type_.fields.push_back(MakeField<T>(std::move(name), member));
    return *this;
  }
  TypeBuilder& Operation(std::string name, auto fn) {
    type_.operations.push_back(MakeOperation<T>(std::move(name), fn));
    return *this;
  }
  /// Runs this type's per-frame, after-frame and physics-step calls before (lower) or after (higher) those
  /// of other orders, whatever the order of objects in a scene file (see ComponentType::frameOrder).
  TypeBuilder& FrameOrder(int order) {
    type_.frameOrder = order;
    return *this;
  }
  /// Declares the registered base class whose fields and operations this type inherits.
  template <class B>
  TypeBuilder& Base();
  ComponentType& type() { return type_; }

 private:
  ComponentType& type_;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>);
  type_.base = &EnsureType<B>();
  return *this;
}

template <class T>
struct TypeRegistrar {
  TypeRegistrar(const char* name, void (*describe)(TypeBuilder<T>&)) {
    TypeBuilder<T> builder(EnsureType<T>(name));
    describe(builder);
  }
};

}  // namespace peck

/// Opens the registration block of a component class: `PECK_COMPONENT(Name) { type.Field(...); }`.
/// The type is registered under its class name; nested names use PECK_COMPONENT_NAMED.
#define PECK_COMPONENT(Class) PECK_COMPONENT_NAMED(Class, #Class, Class)
#define PECK_COMPONENT_NAMED(Class, Name, Tag)                                                   \
  static void PeckDescribe_##Tag(::peck::TypeBuilder<Class>& type);                              \
  static const ::peck::TypeRegistrar<Class> peckRegistrar_##Tag{Name, &PeckDescribe_##Tag};      \
  static void PeckDescribe_##Tag([[maybe_unused]] ::peck::TypeBuilder<Class>& type)
