#pragma once
// A renderer's material slots: shared materials (library assets or copies shared on purpose) and the
// renderer's own copies, with a plain pointer view for the game to walk.

#include <memory>
#include <vector>

#include "platform/scene/FieldCodec.h"
#include "platform/rendering/Material.h"

namespace peck {

/// Material slots. Copying a list (a template copy) shares every material, own copies included, and marks
/// none of them as the new holder's own, so the copy makes its own copies when asked.
class MaterialList {
 public:
  MaterialList() = default;
  MaterialList(const MaterialList& other) { *this = other; }
  MaterialList& operator=(const MaterialList& other);

  /// Slot materials, in slot order (nullptr for an empty slot).
  const std::vector<Material*>& View() const { return view_; }
  std::size_t Size() const { return slots_.size(); }
  const std::shared_ptr<Material>& Handle(std::size_t slot) const { return slots_[slot].material; }
  bool IsOwn(std::size_t slot) const { return slots_[slot].own; }

  /// Puts a shared material into a slot, growing the list to reach it.
  void Set(std::size_t slot, std::shared_ptr<Material> material, bool own = false);
  /// Replaces a slot's material by an own copy unless it holds one already.
  void MakeOwn(std::size_t slot);
  void Resize(std::size_t count);
  void Clear();

  /// A material as a shared pointer: sharing ownership when something owns it already (library assets,
  /// run-time copies), else not owning it (a material the caller keeps alive).
  static std::shared_ptr<Material> Share(Material* material);

 private:
  struct Slot {
    std::shared_ptr<Material> material;
    bool own = false;
  };
  std::vector<Slot> slots_;
  std::vector<Material*> view_;
};

/// In scene data a material list is a list of material names.
template <>
struct FieldCodec<MaterialList> {
  static std::string TypeName() { return "list of Material"; }
  static bool Load(MaterialList& v, const DataNode& n, LoadContext& c);
  static void Remap(MaterialList&, const RefRemap&) {}
};

}  // namespace peck
