#pragma once
// Hands a lightmap to a list of materials.

#include <vector>

#include "platform/Component.h"

namespace peck {

class Material;
class Texture;

/// On creation (and on SetMap()) sets the texture "_lightmap" of every material of `mats` to `tex`. The
/// materials are shared: every renderer that uses them sees the lightmap.
class Lightmapper : public Component {
 public:
  std::vector<Material*> mats;    ///< materials that get the lightmap
  const Texture* tex = nullptr;   ///< the lightmap

  /// Hands the lightmap out now.
  void SetMap();

  void OnCreate() override;
};

}  // namespace peck
