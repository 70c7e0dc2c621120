/*
 * Keeps a renderer's material slots and a plain pointer view of them in step: whatever changes a
 * slot must also update the view at the same index. Loading clears the list first, so a failed
 * load leaves it empty.
 */
#include "platform/rendering/MaterialList.h"

namespace peck {

MaterialList& MaterialList::operator=(const MaterialList& other) {
  if (this == &other) return *this;
  slots_.resize(other.slots_.size());
  view_.resize(other.view_.size());
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].material = other.slots_[i].material;
    slots_[i].own = false;
    view_[i] = slots_[i].material.get();
  }
  return *this;
}

std::shared_ptr<Material> MaterialList::Share(Material* material) {
  if (!material) return {};
  if (std::shared_ptr<Material> owned = material->weak_from_this().lock()) return owned;
  // The aliasing constructor with an empty owner stores the pointer without ever deleting it, so
  // the material must outlive the slot.
  return std::shared_ptr<Material>(std::shared_ptr<Material>(), material);
}

void MaterialList::Set(std::size_t slot, std::shared_ptr<Material> material, bool own) {
  // Setting slot 2 of an empty list makes three slots, the first two empty.
  if (slot >= slots_.size()) Resize(slot + 1);
  // The view is filled before the move, which leaves the parameter null.
  view_[slot] = material.get();
  slots_[slot].material = std::move(material);
  slots_[slot].own = own;
}

void MaterialList::MakeOwn(std::size_t slot) {
  Slot& s = slots_[slot];
  // A second call keeps the existing copy and the values set on it. The slot must already exist,
  // as this doesn't grow the list.
  if (s.own || !s.material) return;
  s.material = Material::Instantiate(*s.material);
  s.own = true;
  view_[slot] = s.material.get();
}

void MaterialList::Resize(std::size_t count) {
  slots_.resize(count);
  view_.resize(count);
  for (std::size_t i = 0; i < count; ++i) view_[i] = slots_[i].material.get();
}

void MaterialList::Clear() {
  slots_.clear();
  view_.clear();
}

bool FieldCodec<MaterialList>::Load(MaterialList& v, const DataNode& n, LoadContext& c) {
  v.Clear();
  if (n.IsNull()) return true;
  if (n.IsScalar()) {  // one material may be written without the list
    Material* m = nullptr;
    if (!FieldCodec<Material*>::Load(m, n, c)) return false;
    v.Set(0, MaterialList::Share(m));
    return true;
  }
  std::vector<Material*> materials;
  if (!FieldCodec<std::vector<Material*>>::Load(materials, n, c)) return false;
  for (std::size_t i = 0; i < materials.size(); ++i) v.Set(i, MaterialList::Share(materials[i]));
  return true;
}

}  // namespace peck
