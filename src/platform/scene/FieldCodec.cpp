/*
 * Turns parsed data nodes into typed values. LoadFields matches the keys of a map to field
 * descriptions and calls each field's load function, which leads to the scalar loaders and the
 * FieldCodec specialisations here. A loader reports a problem through the LoadContext, with the
 * path pushed so far, and returns false. References are not looked up while reading: Hook loading
 * hands the context callbacks that fill in ids later, so the loaded Hook has to stay where it is
 * until they have run.
 */
#include "platform/scene/FieldCodec.h"

#include <charconv>
#include <cmath>

#include "platform/UnknownName.h"

namespace peck {

// Fields absent from the map are not touched, so they keep the values the owner already had. An
// unknown key does not stop the loop, which lets one pass report every bad key and value; the
// result is false if any entry failed.
bool LoadFields(const std::vector<FieldInfo>& fields, void* owner, const DataNode& node, LoadContext& context,
                std::string_view ownerName) {
  if (!node.IsMap()) {
    context.Error(node, "expected a map of fields of " + std::string(ownerName));
    return false;
  }
  bool ok = true;
  for (const auto& [key, value] : node.entries) {
    const FieldInfo* field = nullptr;
    for (const FieldInfo& f : fields)
      if (f.name == key) field = &f;
    if (!field) {
      std::vector<std::string_view> names;
      for (const FieldInfo& f : fields) names.push_back(f.name);
      context.Error(value, UnknownName("field", key, names, ownerName));
      ok = false;
      continue;
    }
    context.PushPath(key);
    // The load call stands left of && so that it still runs after an earlier entry has failed.
    // Swapping the operands would hide later errors.
    ok = field->load(owner, value, context) && ok;
    context.PopPath();
  }
  return ok;
}

// ---- Scalar codecs ----

namespace {
bool ExpectScalar(const DataNode& n, LoadContext& c, std::string_view what) {
  if (n.IsScalar()) return true;
  c.Error(n, "expected " + std::string(what));
  return false;
}
}  // namespace

// The match is case-sensitive and accepts only the listed spellings: True is read, TRUE is an
// error. A quoted "true" counts as text and is refused.
bool LoadBool(bool& v, const DataNode& n, LoadContext& c) {
  if (!ExpectScalar(n, c, "true or false")) return false;
  if (!n.quoted && (n.scalar == "true" || n.scalar == "True" || n.scalar == "yes")) {
    v = true;
    return true;
  }
  if (!n.quoted && (n.scalar == "false" || n.scalar == "False" || n.scalar == "no")) {
    v = false;
    return true;
  }
  c.Error(n, "expected true or false, found \"" + n.scalar + "\"");
  return false;
}

// The whole text must be a number, so 12abc fails at p != e. By then v already holds 12, so
// callers may use v only when the result is true.
bool LoadInt(long long& v, const DataNode& n, LoadContext& c) {
  if (!ExpectScalar(n, c, "a whole number")) return false;
  const char* b = n.scalar.data();
  const char* e = b + n.scalar.size();
  // std::from_chars does not accept a leading plus sign, so +5 is parsed from the 5 onwards.
  if (b != e && *b == '+') ++b;
  auto [p, err] = std::from_chars(b, e, v);
  if (n.quoted || err != std::errc() || p != e) {
    c.Error(n, "expected a whole number, found \"" + n.scalar + "\"");
    return false;
  }
  return true;
}

bool LoadFloat(double& v, const DataNode& n, LoadContext& c) {
  if (!ExpectScalar(n, c, "a number")) return false;
  const char* b = n.scalar.data();
  const char* e = b + n.scalar.size();
  if (b != e && *b == '+') ++b;
  // Infinity is accepted only in these spellings. std::from_chars would also parse other forms of
  // inf and nan, which is why the isfinite test below turns those away.
  if (!n.quoted && (n.scalar == "inf" || n.scalar == ".inf" || n.scalar == "Infinity")) {
    v = INFINITY;
    return true;
  }
  if (!n.quoted && (n.scalar == "-inf" || n.scalar == "-.inf" || n.scalar == "-Infinity")) {
    v = -INFINITY;
    return true;
  }
  auto [p, err] = std::from_chars(b, e, v);
  if (n.quoted || err != std::errc() || p != e || !std::isfinite(v)) {
    c.Error(n, "expected a number, found \"" + n.scalar + "\"");
    return false;
  }
  return true;
}

// A null node is a valid empty string, not an error. Quoting is not checked, so both 12 and "12"
// load as text.
bool LoadString(std::string& v, const DataNode& n, LoadContext& c) {
  if (n.IsNull()) {
    v.clear();
    return true;
  }
  if (!ExpectScalar(n, c, "a string")) return false;
  v = n.scalar;
  return true;
}

// Writes straight into v, which must have room for count floats. If the third element is bad, the
// first two have already been overwritten. A wrong length is reported on the sequence itself, with
// what describing the expected shape.
bool LoadFloats(float* v, int count, const DataNode& n, LoadContext& c, std::string_view what) {
  if (!n.IsSequence() || static_cast<int>(n.items.size()) != count) {
    c.Error(n, "expected " + std::string(what));
    return false;
  }
  for (int i = 0; i < count; ++i) {
    double x = 0;
    if (!LoadFloat(x, n.items[static_cast<std::size_t>(i)], c)) return false;
    v[i] = static_cast<float>(x);
  }
  return true;
}

// Names are tried first, then plain integers. A number need not match a listed value, and with a
// null info only numbers can succeed. The names are gathered for the error message only after both
// attempts fail.
bool LoadEnum(int& v, const EnumInfo* info, const DataNode& n, LoadContext& c) {
  if (!ExpectScalar(n, c, "an enum value")) return false;
  if (info)
    if (const auto* named = info->Find(n.scalar)) {
      v = named->second;
      return true;
    }
  long long x = 0;
  const char* b = n.scalar.data();
  auto [p, err] = std::from_chars(b, b + n.scalar.size(), x);
  if (err == std::errc() && p == b + n.scalar.size()) {
    v = static_cast<int>(x);
    return true;
  }
  std::vector<std::string_view> names;
  if (info)
    for (const auto& e : info->values) names.push_back(e.first);
  c.Error(n, UnknownName("value", n.scalar, names, info ? std::string_view(info->name) : std::string_view()));
  return false;
}

// The number of elements picks the form: four are raw quaternion components, anything else must be
// three Euler angles. Raw components are normalised, so [0, 0, 0, 2] becomes [0, 0, 0, 1].
bool FieldCodec<Quaternion>::Load(Quaternion& v, const DataNode& n, LoadContext& c) {
  if (n.IsSequence() && n.items.size() == 4) {
    float q[4];
    if (!LoadFloats(q, 4, n, c, "[x, y, z, w]")) return false;
    v = Quaternion(q[0], q[1], q[2], q[3]).Normalized();
    return true;
  }
  Vector3 euler;
  if (!LoadFloats(&euler.x, 3, n, c, "Euler angles [x, y, z] in degrees")) return false;
  v = Quaternion::Euler(euler);
  return true;
}

// Hex text that does not parse, or has a digit count other than 6 or 8, falls through to the last
// line, whose message lists all accepted forms. That line also reads [r, g, b, a] directly into
// the members starting at v.r.
bool FieldCodec<Color>::Load(Color& v, const DataNode& n, LoadContext& c) {
  if (n.IsScalar() && n.scalar.size() >= 7 && n.scalar[0] == '#') {
    unsigned value = 0;
    const std::size_t digits = n.scalar.size() - 1;
    auto [p, err] = std::from_chars(n.scalar.data() + 1, n.scalar.data() + n.scalar.size(), value, 16);
    if (err == std::errc() && p == n.scalar.data() + n.scalar.size() && (digits == 6 || digits == 8)) {
      // Six digits get an opaque alpha byte, so both lengths share one layout. For #ff8000 the
      // value becomes 0xff8000ff, giving r = 1, g = 128/255, b = 0 and a = 1.
      if (digits == 6) value = (value << 8) | 0xffu;
      v = Color(((value >> 24) & 0xff) / 255.0f, ((value >> 16) & 0xff) / 255.0f, ((value >> 8) & 0xff) / 255.0f,
                (value & 0xff) / 255.0f);
      return true;
    }
  }
  if (n.IsSequence() && n.items.size() == 3) {
    float rgb[3];
    if (!LoadFloats(rgb, 3, n, c, "[r, g, b]")) return false;
    v = Color(rgb[0], rgb[1], rgb[2], 1);
    return true;
  }
  return LoadFloats(&v.r, 4, n, c, "a colour: \"#rrggbb\", \"#rrggbbaa\", [r, g, b] or [r, g, b, a]");
}

// The mask is cleared first, so null and an empty list both mean no layers. Everything and Nothing
// work only as unquoted scalars; inside a list they are looked up as ordinary layer names.
bool FieldCodec<LayerMask>::Load(LayerMask& v, const DataNode& n, LoadContext& c) {
  v.value = 0;
  if (n.IsNull()) return true;
  if (n.IsScalar() && !n.quoted && (n.scalar == "Everything" || n.scalar == "Nothing")) {
    v.value = n.scalar == "Everything" ? 0xffffffffu : 0;
    return true;
  }
  if (!n.IsSequence()) {
    c.Error(n, "expected a list of layer names, Everything or Nothing");
    return false;
  }
  for (const DataNode& item : n.items) {
    if (!ExpectScalar(item, c, "a layer name")) return false;
    const int layer = c.LayerIndex(item.scalar);
    if (layer < 0) {
      c.Error(item, "unknown layer \"" + item.scalar + "\"");
      return false;
    }
    // Each layer sets the bit of its index, so layers 0 and 8 give 0x101. Naming a layer twice
    // changes nothing.
    v.value |= 1u << layer;
  }
  return true;
}

// ---- Hooks ----

bool FieldCodec<Hook>::Load(Hook& v, const DataNode& n, LoadContext& c) {
  v.Clear();
  if (n.IsNull()) return true;
  if (!n.IsSequence()) {
    c.Error(n, "expected a list of calls {target, component, operation, argument}");
    return false;
  }
  // The callbacks given to Refer below keep references to elements of this list. Reserving the
  // full size stops push_back from reallocating and leaving those references dangling.
  v.Calls().reserve(n.items.size());
  for (std::size_t i = 0; i < n.items.size(); ++i) {
    const DataNode& item = n.items[i];
    c.PushPath("[" + std::to_string(i) + "]");
    // Pops the path piece on each of the early returns below as well as at the normal end of the
    // iteration.
    struct Pop {
      LoadContext& c;
      ~Pop() { c.PopPath(); }
    } pop{c};
    const DataNode* target = item.Find("target");
    const DataNode* component = item.Find("component");
    const DataNode* operation = item.Find("operation");
    if (!item.IsMap() || !target || !component || !operation || !component->IsScalar() || !operation->IsScalar()) {
      c.Error(item, "a hook call needs target, component and operation");
      return false;
    }
    for (const auto& [key, value] : item.entries)
      if (key != "target" && key != "component" && key != "operation" && key != "argument") {
        c.Error(value, "unknown key \"" + key + "\" in a hook call");
        return false;
      }
    HookCall call;
    // SceneObject is not looked up as a component: its operations come from a separate registry
    // call, and call.component is left as HookCall initialises it.
    if (component->scalar == "SceneObject") {
      call.operation = Registry::Get().FindObjectOperation(operation->scalar);
      if (!call.operation) {
        c.Error(*operation, "unknown operation \"" + operation->scalar + "\" of SceneObject");
        return false;
      }
    } else {
      call.component = Registry::Get().Find(component->scalar);
      if (!call.component) {
        c.Error(*component, UnknownName("component", component->scalar, Registry::Get().Names()));
        return false;
      }
      call.operation = call.component->FindOperation(operation->scalar);
      if (!call.operation) {
        c.Error(*operation, UnknownName("operation", operation->scalar, call.component->OperationNames(),
                                        call.component->name));
        return false;
      }
    }
    const DataNode* argument = item.Find("argument");
    const ArgKind want = call.operation->argument;
    // The operation decides whether an argument belongs here. An explicit null is tolerated where
    // none is taken, but where one is needed the key must be present, so the switch below can
    // dereference argument.
    if (want == ArgKind::None && argument && !argument->IsNull()) {
      c.Error(*argument, "operation " + call.operation->name + " takes no argument");
      return false;
    }
    if (want != ArgKind::None && !argument) {
      c.Error(item, "operation " + call.operation->name + " needs an argument");
      return false;
    }
    call.argument.kind = want;
    bool ok = true;
    switch (want) {
      case ArgKind::None: break;
      case ArgKind::Bool: ok = LoadBool(call.argument.boolValue, *argument, c); break;
      case ArgKind::Int: {
        long long x = 0;
        ok = LoadInt(x, *argument, c);
        call.argument.intValue = static_cast<int>(x);
        break;
      }
      case ArgKind::Enum: ok = LoadEnum(call.argument.intValue, call.operation->enumInfo, *argument, c); break;
      case ArgKind::Float: {
        double x = 0;
        ok = LoadFloat(x, *argument, c);
        call.argument.floatValue = static_cast<float>(x);
        break;
      }
      case ArgKind::String: ok = LoadString(call.argument.stringValue, *argument, c); break;
      case ArgKind::Object: break;  // resolved below, once the call has its place in the list
    }
    if (!ok) return false;
    // The call is moved into the list before Refer is used, because the callbacks must write to
    // the stored element and not to the local variable.
    v.Calls().push_back(std::move(call));
    HookCall& placed = v.Calls().back();
    c.Refer(*target, nullptr, [&placed](ObjectId id) { placed.target.SetId(id); });
    if (want == ArgKind::Object)
      c.Refer(*argument, nullptr, [&placed](ObjectId id) { placed.argument.objectValue.SetId(id); });
  }
  return true;
}

// Rewrites the target of each call through remap. The object argument is touched only when the
// kind is Object, since for other kinds it holds no reference.
void FieldCodec<Hook>::Remap(Hook& v, const RefRemap& remap) {
  for (HookCall& call : v.Calls()) {
    call.target.SetId(remap(call.target.Id()));
    if (call.argument.kind == ArgKind::Object) call.argument.objectValue.SetId(remap(call.argument.objectValue.Id()));
  }
}

}  // namespace peck
