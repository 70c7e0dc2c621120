#pragma once
// The mesh an object shows through its mesh renderer.

#include "platform/Component.h"
#include "platform/assets/Mesh.h"

namespace peck {

/// Holds the mesh drawn by the object's `MeshRenderer`; nullptr shows nothing.
class MeshFilter : public Component {
 public:
  const Mesh* mesh = nullptr;
};

}  // namespace peck
