#include "platform/Registry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Component.h"
#include "platform/SceneObject.h"

namespace peck {

// ---- Registry ----

Registry& Registry::Get() {
  static Registry registry;
  return registry;
}

const ComponentType* Registry::Find(std::string_view name) const {
  for (const auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

std::vector<std::string_view> Registry::Names() const {
  std::vector<std::string_view> names;
  for (const auto& t : types_) names.push_back(t->name);
  return names;
}

ComponentType& Registry::Add(std::string name, std::type_index cppType) {
  auto t = std::make_unique<ComponentType>();
  t->name = std::move(name);
  t->cppType = cppType;
  types_.push_back(std::move(t));
  return *types_.back();
}

const OperationInfo* Registry::FindObjectOperation(std::string_view name) const {
  static const std::vector<OperationInfo> operations = [] {
    std::vector<OperationInfo> ops;
    ops.push_back(MakeOperation<SceneObject>("SetActive", &SceneObject::SetActive));
    return ops;
  }();
  for (const OperationInfo& op : operations)
    if (op.name == name) return &op;
  return nullptr;
}

const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
  for (const ComponentType* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view operationName) const {
  for (const ComponentType* t = this; t; t = t->base)
    for (const OperationInfo& op : t->operations)
      if (op.name == operationName) return &op;
  return nullptr;
}

std::vector<const FieldInfo*> ComponentType::AllFields() const {
  std::vector<const ComponentType*> chain;
  for (const ComponentType* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> all;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const FieldInfo& f : (*it)->fields) all.push_back(&f);
  return all;
}

bool ComponentType::IsA(const ComponentType& other) const {
  for (const ComponentType* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

const std::pair<std::string, int>* EnumInfo::Find(std::string_view valueName) const {
  for (const auto& v : values)
    if (v.first == valueName) return &v;
  return nullptr;
}

// ---- Messages ----

std::string NearestName(std::string_view name, const std::vector<std::string_view>& candidates) {
  // Edit distance, case-insensitive; only suggest a name that is reasonably close.
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  std::string_view best;
  std::size_t bestDistance = static_cast<std::size_t>(-1);
  std::vector<std::size_t> row;
  for (std::string_view c : candidates) {
    row.resize(c.size() + 1);
    for (std::size_t j = 0; j <= c.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= name.size(); ++i) {
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= c.size(); ++j) {
        const std::size_t above = row[j];
        const std::size_t cost = lower(name[i - 1]) == lower(c[j - 1]) ? 0 : 1;
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
        diagonal = above;
      }
    }
    if (row[c.size()] < bestDistance) {
      bestDistance = row[c.size()];
      best = c;
    }
  }
  if (best.empty() || bestDistance > std::max<std::size_t>(2, name.size() / 2)) return {};
  return std::string(best);
}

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
      const std::string near = NearestName(key, names);
      context.Error(value, "unknown field \"" + key + "\" of " + std::string(ownerName) +
                               (near.empty() ? "" : " (did you mean \"" + near + "\"?)"));
      ok = false;
      continue;
    }
    context.PushPath(key);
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

bool LoadInt(long long& v, const DataNode& n, LoadContext& c) {
  if (!ExpectScalar(n, c, "a whole number")) return false;
  const char* b = n.scalar.data();
  const char* e = b + n.scalar.size();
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

bool LoadString(std::string& v, const DataNode& n, LoadContext& c) {
  if (n.IsNull()) {
    v.clear();
    return true;
  }
  if (!ExpectScalar(n, c, "a string")) return false;
  v = n.scalar;
  return true;
}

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
  std::string message = "unknown value \"" + n.scalar + "\"";
  if (info) {
    std::vector<std::string_view> names;
    for (const auto& e : info->values) names.push_back(e.first);
    message += " of " + info->name;
    if (const std::string near = NearestName(n.scalar, names); !near.empty())
      message += " (did you mean \"" + near + "\"?)";
  }
  c.Error(n, message);
  return false;
}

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

bool FieldCodec<Color>::Load(Color& v, const DataNode& n, LoadContext& c) {
  if (n.IsScalar() && n.scalar.size() >= 7 && n.scalar[0] == '#') {
    unsigned value = 0;
    const std::size_t digits = n.scalar.size() - 1;
    auto [p, err] = std::from_chars(n.scalar.data() + 1, n.scalar.data() + n.scalar.size(), value, 16);
    if (err == std::errc() && p == n.scalar.data() + n.scalar.size() && (digits == 6 || digits == 8)) {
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
  v.Calls().reserve(n.items.size());
  for (std::size_t i = 0; i < n.items.size(); ++i) {
    const DataNode& item = n.items[i];
    c.PushPath("[" + std::to_string(i) + "]");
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
    if (component->scalar == "SceneObject") {
      call.operation = Registry::Get().FindObjectOperation(operation->scalar);
      if (!call.operation) {
        c.Error(*operation, "unknown operation \"" + operation->scalar + "\" of SceneObject");
        return false;
      }
    } else {
      call.component = Registry::Get().Find(component->scalar);
      if (!call.component) {
        const std::string near = NearestName(component->scalar, Registry::Get().Names());
        c.Error(*component, "unknown component \"" + component->scalar + "\"" +
                                (near.empty() ? "" : " (did you mean \"" + near + "\"?)"));
        return false;
      }
      call.operation = call.component->FindOperation(operation->scalar);
      if (!call.operation) {
        std::vector<std::string_view> names;
        for (const ComponentType* t = call.component; t; t = t->base)
          for (const OperationInfo& op : t->operations) names.push_back(op.name);
        const std::string near = NearestName(operation->scalar, names);
        c.Error(*operation, "unknown operation \"" + operation->scalar + "\" of " + call.component->name +
                                (near.empty() ? "" : " (did you mean \"" + near + "\"?)"));
        return false;
      }
    }
    const DataNode* argument = item.Find("argument");
    const ArgKind want = call.operation->argument;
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
    v.Calls().push_back(std::move(call));
    HookCall& placed = v.Calls().back();
    c.Refer(*target, nullptr, [&placed](ObjectId id) { placed.target.SetId(id); });
    if (want == ArgKind::Object)
      c.Refer(*argument, nullptr, [&placed](ObjectId id) { placed.argument.objectValue.SetId(id); });
  }
  return true;
}

void FieldCodec<Hook>::Remap(Hook& v, const RefRemap& remap) {
  for (HookCall& call : v.Calls()) {
    call.target.SetId(remap(call.target.Id()));
    if (call.argument.kind == ArgKind::Object) call.argument.objectValue.SetId(remap(call.argument.objectValue.Id()));
  }
}

}  // namespace peck
