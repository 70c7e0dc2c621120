#pragma once
// Scene-data decoders: how each field type reads from a data node, copies and remaps its references.
// A field type without a FieldCodec cannot be registered.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/DataNode.h"
#include "platform/Hook.h"
#include "platform/LayerMask.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/TypeInfo.h"
#include "platform/scene/LoadContext.h"

namespace peck {

class SceneObject;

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

template <>
struct FieldCodec<LayerMask> {
  static std::string TypeName() { return "layer mask"; }
  static bool Load(LayerMask& v, const DataNode& n, LoadContext& c);
  static void Remap(LayerMask&, const RefRemap&) {}
};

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

}  // namespace peck
