/*
 * Loads a material from a data map and makes run-time copies of existing ones. Shader and name are
 * read here, while the property set takes its values from the same node.
 */
#include "platform/rendering/Material.h"

#include "platform/UnknownName.h"

namespace peck {

PECK_ASSET_KIND(Material);

std::shared_ptr<Material> Material::Instantiate(const Material& original) {
  auto copy = std::make_shared<Material>(original);
  // The copy constructor carries over the original's flag, which is false for a library material,
  // so it is set here.
  copy->instance_ = true;
  if (!original.instance_) copy->name = original.name + " (Instance)";
  return copy;
}

bool Material::LoadAsset(Material& material, const DataNode& node, LoadContext& c) {
  if (!node.IsMap()) {
    c.Error(node, "a material is a map: {shader, ints, floats, colors, vectors, textures}");
    return false;
  }
  static constexpr std::string_view keys[] = {"shader", "name", "ints", "floats", "colors", "vectors", "textures"};
  // Every key is checked before anything is loaded, so an unknown one leaves the material
  // unchanged.
  for (const auto& [key, value] : node.entries) {
    bool known = false;
    for (std::string_view k : keys) known = known || k == key;
    if (!known) {
      c.Error(value, UnknownName("key", key, std::vector<std::string_view>(std::begin(keys), std::end(keys)), "Material"));
      return false;
    }
  }
  if (const DataNode* s = node.Find("shader"); s && !LoadString(material.shader, *s, c)) return false;
  if (const DataNode* n = node.Find("name"); n && !LoadString(material.name, *n, c)) return false;
  return material.properties_.Load(node, c);
}

}  // namespace peck
