#pragma once
// Gives a cloud one of several looks at random.

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class Material;
class MeshRenderer;

/// On every activation picks one material of `mat` uniformly and gives it to every renderer of `rends`.
class CloudMaterial : public Component {
 public:
  std::vector<Ref<MeshRenderer>> rends;  ///< renderers that get the material
  std::vector<Material*> mat;            ///< the looks to pick from

  void OnActivate() override;
};

}  // namespace peck
