/*
 * Stores named shader values in one flat list and fills it from code or scene data. Setters go
 * through `Slot`, which finds or appends the entry, and getters go through `Find`, which scans by
 * name. A getter ignores the recorded type and reads the storage field it needs, so a name keeps
 * one entry however often its type changes.
 */
#include "platform/rendering/ShaderProperties.h"

#include "platform/Registry.h"
#include "platform/rendering/Texture.h"

namespace peck {

// The pointer goes into the vector, so adding a property or clearing the set can leave it
// dangling.
const ShaderProperty* ShaderProperties::Find(std::string_view name) const {
  for (const ShaderProperty& p : properties_)
    if (p.name == name) return &p;
  return nullptr;
}

ShaderProperty& ShaderProperties::Slot(std::string_view name, ShaderPropertyType type) {
  for (ShaderProperty& p : properties_)
    if (p.name == name) {
      // Only the type changes here. A float later set as a vector keeps its old `number`, which
      // `GetFloat` still returns.
      p.type = type;
      return p;
    }
  ShaderProperty& p = properties_.emplace_back();
  p.name = std::string(name);
  p.type = type;
  return p;
}

void ShaderProperties::SetInt(std::string_view name, int value) {
  Slot(name, ShaderPropertyType::Int).number = static_cast<float>(value);
}
void ShaderProperties::SetFloat(std::string_view name, float value) { Slot(name, ShaderPropertyType::Float).number = value; }
void ShaderProperties::SetColor(std::string_view name, Color c) {
  Slot(name, ShaderPropertyType::Color).vector = {c.r, c.g, c.b, c.a};
}
void ShaderProperties::SetVector(std::string_view name, Vector4 v) { Slot(name, ShaderPropertyType::Vector).vector = v; }
void ShaderProperties::SetTexture(std::string_view name, std::string_view textureName) {
  ShaderProperty& p = Slot(name, ShaderPropertyType::Texture);
  if (p.texture != textureName) p.texture.assign(textureName);
}
void ShaderProperties::SetTexture(std::string_view name, const Texture* texture) {
  SetTexture(name, texture ? std::string_view(texture->Name()) : std::string_view());
}

int ShaderProperties::GetInt(std::string_view name) const {
  const ShaderProperty* p = Find(name);
  // The cast cuts towards zero, so a stored 2.7 reads as 2 and -2.7 as -2.
  return p ? static_cast<int>(p->number) : 0;
}
float ShaderProperties::GetFloat(std::string_view name) const {
  const ShaderProperty* p = Find(name);
  return p ? p->number : 0;
}
Color ShaderProperties::GetColor(std::string_view name) const {
  const ShaderProperty* p = Find(name);
  return p ? Color(p->vector.x, p->vector.y, p->vector.z, p->vector.w) : Color::Clear();
}
Vector4 ShaderProperties::GetVector(std::string_view name) const {
  const ShaderProperty* p = Find(name);
  return p ? p->vector : Vector4::Zero();
}
// The view points into the stored string, so copy it before changing this set.
std::string_view ShaderProperties::GetTexture(std::string_view name) const {
  const ShaderProperty* p = Find(name);
  return p ? std::string_view(p->texture) : std::string_view();
}

// Reads the sections in a fixed order, so a name written under both `ints` and `floats` ends up as
// a float. Values set before an error stay set, even though the result is false.
bool ShaderProperties::Load(const DataNode& node, LoadContext& c) {
  static constexpr std::string_view sections[] = {"ints", "floats", "colors", "vectors", "textures"};
  bool ok = true;
  for (std::string_view section : sections) {
    const DataNode* map = node.Find(section);
    if (!map) continue;
    if (!map->IsMap()) {
      c.Error(*map, std::string(section) + " is a map from property name to value");
      ok = false;
      continue;
    }
    c.PushPath(section);
    for (const auto& [name, value] : map->entries) {
      c.PushPath(name);
      if (section == "ints") {
        long long v = 0;
        // The load runs before `&& ok`, so values after a failure are still checked but no longer
        // set. With a good, b bad and c good, only a is stored.
        if ((ok = LoadInt(v, value, c) && ok)) SetInt(name, static_cast<int>(v));
      } else if (section == "floats") {
        double v = 0;
        if ((ok = LoadFloat(v, value, c) && ok)) SetFloat(name, static_cast<float>(v));
      } else if (section == "colors") {
        Color v;
        if ((ok = FieldCodec<Color>::Load(v, value, c) && ok)) SetColor(name, v);
      } else if (section == "vectors") {
        Vector4 v;
        if ((ok = FieldCodec<Vector4>::Load(v, value, c) && ok)) SetVector(name, v);
      } else {
        const Texture* t = nullptr;
        // The written name, not Texture::Name(): a texture loading beside this material is not in the library yet.
        if ((ok = FieldCodec<const Texture*>::Load(t, value, c) && ok)) SetTexture(name, t ? std::string_view(value.scalar) : std::string_view());
      }
      c.PopPath();
    }
    c.PopPath();
  }
  return ok;
}

}  // namespace peck
