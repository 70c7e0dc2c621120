/*
 * Describes a texture's fields and loads them from scene data, refusing sizes that are not
 * positive.
 */
#include "platform/rendering/Texture.h"

#include "platform/Registry.h"

namespace peck {

PECK_ASSET_KIND(Texture);

void Texture::Describe(RecordBuilder<Texture>& b) {
  b.Field("name", &Texture::name).Field("width", &Texture::width).Field("height", &Texture::height).Field("file", &Texture::file);
}


bool Texture::LoadAsset(Texture& texture, const DataNode& node, LoadContext& c) {
  // An entry without a body is valid and leaves the fields as they are, 1 by 1 by default.
  if (node.IsNull()) return true;
  if (!LoadFields(RecordFields<Texture>(), &texture, node, c, "Texture")) return false;
  if (texture.width <= 0 || texture.height <= 0) {
    c.Error(node, "a texture's width and height must be positive");
    return false;
  }
  return true;
}

}  // namespace peck
