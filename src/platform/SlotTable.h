#pragma once
// A table of reusable slots whose handles say whether they still name the occupant they were made for.

#include <cassert>
#include <cstdint>
#include <vector>

namespace peck {

/// Slots hold values of T; a slot is live from `Acquire` to `Release`. Releasing bumps the slot's
/// generation, so a handle kept from before reads as stale instead of reaching the next occupant. Slot 0 is
/// never handed out: a zero index or generation means "none". Freed slots are reused newest first; values
/// stay in place (a released slot keeps its value until it is acquired again), so acquiring a reused slot
/// allocates nothing.
template <class T>
class SlotTable {
 public:
  struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    constexpr bool IsNull() const { return generation == 0; }
    friend constexpr bool operator==(Handle, Handle) = default;
  };

  SlotTable() : values_(1), meta_(1) {}

  /// A free slot, made live. Its value is the one the slot held last (default-made for a new slot).
  std::uint32_t Acquire() {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(values_.size());
      values_.emplace_back();
      meta_.emplace_back();
    }
    meta_[index].live = true;
    ++live_;
    return index;
  }
  /// Frees a live slot: handles to it go stale.
  void Release(std::uint32_t index) {
    assert(IsLive(index) && "released a slot that is not live");
    Meta& m = meta_[index];
    m.live = false;
    if (++m.generation == 0) m.generation = 1;  // 0 stays the null generation
    free_.push_back(index);
    --live_;
  }

  Handle HandleOf(std::uint32_t index) const { return {index, meta_[index].generation}; }
  std::uint32_t Generation(std::uint32_t index) const { return meta_[index].generation; }
  bool IsLive(std::uint32_t index) const { return index != 0 && index < meta_.size() && meta_[index].live; }
  /// Whether the handle still names a live slot's occupant.
  bool Contains(Handle h) const { return IsLive(h.index) && meta_[h.index].generation == h.generation; }
  bool Contains(std::uint32_t index, std::uint32_t generation) const { return Contains(Handle{index, generation}); }
  /// The occupant named by the handle, or nullptr when the handle is stale.
  T* Find(Handle h) { return Contains(h) ? &values_[h.index] : nullptr; }
  const T* Find(Handle h) const { return Contains(h) ? &values_[h.index] : nullptr; }

  T& operator[](std::uint32_t index) { return values_[index]; }
  const T& operator[](std::uint32_t index) const { return values_[index]; }
  /// One past the highest slot index (slot 0 included).
  std::size_t Size() const { return values_.size(); }
  std::size_t LiveCount() const { return live_; }
  void Reserve(std::size_t slots) {
    values_.reserve(slots);
    meta_.reserve(slots);
    free_.reserve(slots);
  }

  /// Every slot's value after slot 0, live or not, in slot order.
  auto begin() { return values_.begin() + 1; }
  auto end() { return values_.end(); }
  auto begin() const { return values_.begin() + 1; }
  auto end() const { return values_.end(); }

 private:
  struct Meta {
    std::uint32_t generation = 1;
    bool live = false;
  };
  std::vector<T> values_;
  std::vector<Meta> meta_;
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
};

}  // namespace peck
