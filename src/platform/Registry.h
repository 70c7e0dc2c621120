#pragma once
// The registry of component types: their names, fields and operations, listed once next to each class.
//
//   PECK_COMPONENT(GyroData) {
//     type.Field("zTreshold", &GyroData::zTreshold)
//         .Field("Call", &GyroData::Call)
//         .Operation("Recalibrate", &GyroData::Recalibrate);
//   }
//
// The scene loader, hooks, template copies and tools all read these lists.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/DataNode.h"
#include "platform/Hook.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/SceneObject.h"

namespace peck {

class Component;
class SceneObject;
class ComponentType;

/// What the scene loader offers a field while it reads one: error reports, deferred references, names.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  /// Reports bad data at a node; the load fails as a whole.
  virtual void Error(const DataNode& at, std::string message) = 0;
  /// Resolves a reference once every object of the file exists. `expected` is the component type wanted,
  /// nullptr for a scene object; `assign` receives the target's id.
  virtual void Refer(const DataNode& at, const ComponentType* expected, std::function<void(ObjectId)> assign) = 0;
  /// Index of a named layer, or -1.
  virtual int LayerIndex(std::string_view name) const = 0;
  /// An asset of the given kind by name, or nullptr (the caller reports).
  virtual const void* FindAsset(std::string_view kind, std::string_view name) const = 0;
  /// Element path pieces for messages ("Player/Head/GyroData.zTreshold").
  virtual void PushPath(std::string_view piece) = 0;
  virtual void PopPath() = 0;
};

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

/// Finds the registered name nearest to `name` (for "did you mean" messages), or "".
std::string NearestName(std::string_view name, const std::vector<std::string_view>& candidates);

/// Reads a map node into a list of fields; unknown keys are errors naming the nearest field.
bool LoadFields(const std::vector<FieldInfo>& fields, void* owner, const DataNode& node, LoadContext& context,
                std::string_view ownerName);

// ---- Field codecs: how each field type reads from scene data and remaps references. ----

template <class V, class Enable = void>
struct FieldCodec;  // specialised per type; a missing specialisation means the type cannot be a field

template <class V>
concept FieldType = requires(V& v, const DataNode& n, LoadContext& c, const RefRemap& r) {
  { FieldCodec<V>::TypeName() } -> std::convertible_to<std::string>;
  { FieldCodec<V>::Load(v, n, c) } -> std::same_as<bool>;
  FieldCodec<V>::Remap(v, r);
};

/// Whether a field type can hold a reference (and so needs remapping in template copies).
template <class V>
constexpr bool HoldsReferences() {
  if constexpr (requires { FieldCodec<V>::kHoldsReferences; }) return FieldCodec<V>::kHoldsReferences;
  return false;
}

bool LoadBool(bool& v, const DataNode& n, LoadContext& c);
bool LoadInt(long long& v, const DataNode& n, LoadContext& c);
bool LoadFloat(double& v, const DataNode& n, LoadContext& c);
bool LoadString(std::string& v, const DataNode& n, LoadContext& c);
bool LoadFloats(float* v, int count, const DataNode& n, LoadContext& c, std::string_view what);
bool LoadEnum(int& v, const EnumInfo* info, const DataNode& n, LoadContext& c);

template <>
struct FieldCodec<bool> {
  static std::string TypeName() { return "bool"; }
  static bool Load(bool& v, const DataNode& n, LoadContext& c) { return LoadBool(v, n, c); }
  static void Remap(bool&, const RefRemap&) {}
};

template <class V>
  requires(std::is_integral_v<V> && !std::is_same_v<V, bool>)
struct FieldCodec<V> {
  static std::string TypeName() { return "int"; }
  static bool Load(V& v, const DataNode& n, LoadContext& c) {
    long long x = 0;
    if (!LoadInt(x, n, c)) return false;
    v = static_cast<V>(x);
    return true;
  }
  static void Remap(V&, const RefRemap&) {}
};

template <class V>
  requires std::is_floating_point_v<V>
struct FieldCodec<V> {
  static std::string TypeName() { return "float"; }
  static bool Load(V& v, const DataNode& n, LoadContext& c) {
    double x = 0;
    if (!LoadFloat(x, n, c)) return false;
    v = static_cast<V>(x);
    return true;
  }
  static void Remap(V&, const RefRemap&) {}
};

template <>
struct FieldCodec<std::string> {
  static std::string TypeName() { return "string"; }
  static bool Load(std::string& v, const DataNode& n, LoadContext& c) { return LoadString(v, n, c); }
  static void Remap(std::string&, const RefRemap&) {}
};

template <class E>
  requires std::is_enum_v<E>
struct FieldCodec<E> {
  static std::string TypeName() { return EnumSlot<E>::info ? EnumSlot<E>::info->name : "enum"; }
  static bool Load(E& v, const DataNode& n, LoadContext& c) {
    int x = 0;
    if (!LoadEnum(x, EnumSlot<E>::info, n, c)) return false;
    v = static_cast<E>(x);
    return true;
  }
  static void Remap(E&, const RefRemap&) {}
};

/// Vectors, rotations and colours read from sequences of numbers; rotations as Euler degrees [x, y, z].
template <>
struct FieldCodec<Vector2> {
  static std::string TypeName() { return "vector2"; }
  static bool Load(Vector2& v, const DataNode& n, LoadContext& c) { return LoadFloats(&v.x, 2, n, c, "[x, y]"); }
  static void Remap(Vector2&, const RefRemap&) {}
};
template <>
struct FieldCodec<Vector3> {
  static std::string TypeName() { return "vector3"; }
  static bool Load(Vector3& v, const DataNode& n, LoadContext& c) { return LoadFloats(&v.x, 3, n, c, "[x, y, z]"); }
  static void Remap(Vector3&, const RefRemap&) {}
};
template <>
struct FieldCodec<Vector4> {
  static std::string TypeName() { return "vector4"; }
  static bool Load(Vector4& v, const DataNode& n, LoadContext& c) { return LoadFloats(&v.x, 4, n, c, "[x, y, z, w]"); }
  static void Remap(Vector4&, const RefRemap&) {}
};
template <>
struct FieldCodec<Quaternion> {
  static std::string TypeName() { return "rotation"; }
  static bool Load(Quaternion& v, const DataNode& n, LoadContext& c);
  static void Remap(Quaternion&, const RefRemap&) {}
};
template <>
struct FieldCodec<Color> {
  static std::string TypeName() { return "colour"; }
  static bool Load(Color& v, const DataNode& n, LoadContext& c);
  static void Remap(Color&, const RefRemap&) {}
};

/// A set of layers, written in scene data as a list of layer names.
struct LayerMask {
  std::uint32_t value = 0;
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  static LayerMask Of(std::initializer_list<int> layers) {
    LayerMask m;
    for (int l : layers) m.value |= 1u << l;
    return m;
  }
  static LayerMask Everything() { return {0xffffffffu}; }
  friend bool operator==(LayerMask, LayerMask) = default;
};
template <>
struct FieldCodec<LayerMask> {
  static std::string TypeName() { return "layer mask"; }
  static bool Load(LayerMask& v, const DataNode& n, LoadContext& c);
  static void Remap(LayerMask&, const RefRemap&) {}
};

template <class T>
const ComponentType* ComponentTypeIfRegistered();

/// References to scene objects or components, written as the target's id ("player" or "player/Head"),
/// or as {object: id, component: TypeName} to pick a component of a given type on that object.
template <class T>
struct FieldCodec<Ref<T>> {
  static constexpr bool kHoldsReferences = true;
  static std::string TypeName() {
    if constexpr (std::is_same_v<T, SceneObject>) return "object reference";
    else return "component reference";
  }
  static bool Load(Ref<T>& v, const DataNode& n, LoadContext& c) {
    v.Reset();
    if (n.IsNull()) return true;
    const ComponentType* expected = nullptr;
    if constexpr (!std::is_same_v<T, SceneObject>) expected = ComponentTypeIfRegistered<T>();
    c.Refer(n, expected, [&v](ObjectId id) { v.SetId(id); });
    return true;
  }
  static void Remap(Ref<T>& v, const RefRemap& remap) { v.SetId(remap(v.Id())); }
};

template <class V>
struct FieldCodec<std::vector<V>> {
  static constexpr bool kHoldsReferences = HoldsReferences<V>();
  static std::string TypeName() { return "list of " + FieldCodec<V>::TypeName(); }
  static bool Load(std::vector<V>& v, const DataNode& n, LoadContext& c) {
    v.clear();
    if (n.IsNull()) return true;
    if (!n.IsSequence()) {
      c.Error(n, "expected a list of " + FieldCodec<V>::TypeName());
      return false;
    }
    v.resize(n.items.size());
    bool ok = true;
    for (std::size_t i = 0; i < n.items.size(); ++i) {
      c.PushPath("[" + std::to_string(i) + "]");
      ok = FieldCodec<V>::Load(v[i], n.items[i], c) && ok;
      c.PopPath();
    }
    return ok;
  }
  static void Remap(std::vector<V>& v, const RefRemap& remap) {
    if constexpr (kHoldsReferences)
      for (auto& e : v) FieldCodec<V>::Remap(e, remap);
  }
};

/// Hooks read from a list of {target, component, operation, argument} maps.
template <>
struct FieldCodec<Hook> {
  static constexpr bool kHoldsReferences = true;
  static std::string TypeName() { return "hook"; }
  static bool Load(Hook& v, const DataNode& n, LoadContext& c);
  static void Remap(Hook& v, const RefRemap& remap);
};

// ---- Records: plain structs whose fields are listed like a component's. ----

template <class R>
class RecordBuilder;

/// A record type lists its fields in `static void Describe(RecordBuilder<R>&)`.
template <class R>
concept Record = requires(RecordBuilder<R>& b) { R::Describe(b); };

template <class Owner>
FieldInfo MakeField(std::string name, auto member) {
  using V = std::remove_cvref_t<decltype(std::declval<Owner&>().*member)>;
  static_assert(FieldType<V>, "this field type has no scene-data codec");
  FieldInfo f;
  f.name = std::move(name);
  f.typeName = FieldCodec<V>::TypeName();
  f.load = [member](void* o, const DataNode& n, LoadContext& c) {
    return FieldCodec<V>::Load(static_cast<Owner*>(o)->*member, n, c);
  };
  f.copy = [member](void* d, const void* s) {
    static_cast<Owner*>(d)->*member = static_cast<const Owner*>(s)->*member;
  };
  if constexpr (HoldsReferences<V>())
    f.remap = [member](void* o, const RefRemap& r) { FieldCodec<V>::Remap(static_cast<Owner*>(o)->*member, r); };
  f.address = [member](void* o) -> void* { return &(static_cast<Owner*>(o)->*member); };
  f.valueType = typeid(V);
  return f;
}

template <class R>
class RecordBuilder {
 public:
  RecordBuilder& Field(std::string name, auto member) {
    fields.push_back(MakeField<R>(std::move(name), member));
    return *this;
  }
  std::vector<FieldInfo> fields;
};

template <class R>
const std::vector<FieldInfo>& RecordFields() {
  static const std::vector<FieldInfo> fields = [] {
    RecordBuilder<R> b;
    R::Describe(b);
    return b.fields;
  }();
  return fields;
}

template <Record R>
struct FieldCodec<R> {
  static constexpr bool kHoldsReferences = true;  // conservative: remapping walks the record's fields
  static std::string TypeName() { return "record"; }
  static bool Load(R& v, const DataNode& n, LoadContext& c) {
    v = R{};
    if (n.IsNull()) return true;
    return LoadFields(RecordFields<R>(), &v, n, c, "record");
  }
  static void Remap(R& v, const RefRemap& remap) {
    for (const FieldInfo& f : RecordFields<R>())
      if (f.remap) f.remap(&v, remap);
  }
};

// ---- Operations ----

/// A public operation that hooks can call, with at most one constant argument.
struct OperationInfo {
  std::string name;
  ArgKind argument = ArgKind::None;
  const EnumInfo* enumInfo = nullptr;
  std::function<void(Object& target, const HookArgument& argument)> invoke;
};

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

/// Everything the engine knows about one component type.
class ComponentType {
 public:
  std::string name;
  std::type_index cppType = typeid(void);
  const ComponentType* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;
  std::uint8_t moments = 0;
  std::vector<FieldInfo> fields;          // own fields; base fields are found through `base`
  std::vector<OperationInfo> operations;  // own operations; likewise

  const FieldInfo* FindField(std::string_view fieldName) const;
  const OperationInfo* FindOperation(std::string_view operationName) const;
  /// Fields of this type and its bases, bases first.
  std::vector<const FieldInfo*> AllFields() const;
  /// Whether this type is `other` or registered as derived from it.
  bool IsA(const ComponentType& other) const;
};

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
  /// Declares the registered base class whose fields and operations this type inherits.
  template <class B>
  TypeBuilder& Base();
  ComponentType& type() { return type_; }

 private:
  ComponentType& type_;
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
