#pragma once
// Renderers: whether an object is drawn (the component's enabled flag) and with which materials.

#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/rendering/MaterialList.h"

namespace peck {

/// Base of everything drawn. `sharedMaterials()` are the materials as assigned (changing one changes
/// every renderer that shares it); `materials()` first replaces each slot by a copy of its own, once, and
/// returns those copies, so changes stay on this renderer. Shown while enabled and active.
class Renderer : public Component {
 public:
  /// The material slots; scene data names shared materials.
  MaterialList materialSlots;

  /// Materials as assigned, in slot order.
  const std::vector<Material*>& sharedMaterials() const { return materialSlots.View(); }
  /// The first slot's material as assigned (nullptr without slots).
  Material* sharedMaterial() const;
  /// This renderer's own copies of its materials, made on the first call.
  const std::vector<Material*>& materials();
  /// The first slot's own copy, made on the first call (nullptr without slots).
  Material* material();

  /// Assigns a shared material to the first slot (a library material, or another renderer's material
  /// through its handle, so that both use one).
  void SetSharedMaterial(Material* shared);
  void SetSharedMaterial(std::shared_ptr<Material> shared);
  void SetSharedMaterials(const std::vector<Material*>& shared);
  /// The owning handle of a slot's material, for sharing one copy between renderers.
  const std::shared_ptr<Material>& MaterialHandle(std::size_t slot) const { return materialSlots.Handle(slot); }

  /// Shown: enabled and on an object active in the hierarchy.
  bool IsShown() const { return IsActiveAndEnabled(); }
};

}  // namespace peck
