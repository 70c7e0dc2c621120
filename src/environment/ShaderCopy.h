#pragma once
// Gives a renderer its own copy of its material.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class Renderer;

/// On creation takes the renderer of its object, switches it on and replaces its material by a new copy,
/// so that per-object changes of material values stay on this object.
class ShaderCopy : public Component {
 public:
  Ref<Renderer> thisRenderer;  ///< fetched on creation

  void OnCreate() override;
};

}  // namespace peck
