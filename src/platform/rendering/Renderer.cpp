/*
 * Reads and assigns a renderer's materials through its `materialSlots`. The shared getter returns
 * a slot as it stands, while `materials` and `material` call `MakeOwn` on a slot before handing it
 * out, so merely reading through them can change what the slot holds.
 */
#include "platform/rendering/Renderer.h"

#include "platform/Registry.h"

namespace peck {

Material* Renderer::sharedMaterial() const {
  const auto& view = materialSlots.View();
  return view.empty() ? nullptr : view.front();
}

const std::vector<Material*>& Renderer::materials() {
  for (std::size_t i = 0; i < materialSlots.Size(); ++i) materialSlots.MakeOwn(i);
  return materialSlots.View();
}

Material* Renderer::material() {
  if (materialSlots.Size() == 0) return nullptr;
  materialSlots.MakeOwn(0);
  return materialSlots.View().front();
}

void Renderer::SetSharedMaterial(Material* shared) { materialSlots.Set(0, MaterialList::Share(shared)); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> shared) { materialSlots.Set(0, std::move(shared)); }

void Renderer::SetSharedMaterials(const std::vector<Material*>& shared) {
  // The slot count follows the list, so an empty list leaves no slots.
  materialSlots.Resize(shared.size());
  for (std::size_t i = 0; i < shared.size(); ++i) materialSlots.Set(i, MaterialList::Share(shared[i]));
}

PECK_COMPONENT(Renderer) { type.Field("materials", &Renderer::materialSlots); }

}  // namespace peck
