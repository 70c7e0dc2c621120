#pragma once
// Draws a skinned mesh: a renderer that holds its mesh itself.

#include "platform/assets/Mesh.h"
#include "platform/rendering/Renderer.h"

namespace peck {

/// A renderer of a mesh bent by its animation; headless it is a renderer with a mesh.
class SkinnedMeshRenderer : public Renderer {
 public:
  const Mesh* sharedMesh = nullptr;
};

}  // namespace peck
