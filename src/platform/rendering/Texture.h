#pragma once
// Textures as scene data names them: a name and a size. Pixels are the viewer's business.

#include <string>
#include <string_view>

#include "platform/assets/Assets.h"

namespace peck {

/// A texture asset: `{width: 512, height: 512, file: lightmaps/level1.png}`; the file is read by a viewer.
class Texture {
 public:
  static constexpr std::string_view kAssetKind = "Texture";
  static bool LoadAsset(Texture& texture, const DataNode& node, LoadContext& context);

  /// The texture's name: as written, else the name it has in the asset library.
  const std::string& Name() const { return name; }

  std::string name;
  int width = 1;
  int height = 1;
  std::string file;  ///< image file, relative to the content folder ("" for none)

  static void Describe(RecordBuilder<Texture>& b);

 private:
};

}  // namespace peck
