#pragma once
// Draws the mesh of the object's `MeshFilter`.

#include "platform/rendering/Renderer.h"

namespace peck {

/// A renderer of the mesh held by the `MeshFilter` on the same object.
class MeshRenderer : public Renderer {};

}  // namespace peck
