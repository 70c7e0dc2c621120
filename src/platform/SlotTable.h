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

  SlotTable() : slots_(1) {}

  /// A free slot, made live. Its value is the one the slot held last (default-made for a new slot).
  std::uint32_t Acquire() {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
      // Every slot may be freed at once (a scene's objects destroyed together): room for all of them.
      if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    }
    slots_[index].live = true;
    ++live_;
    return index;
  }
  /// Adds a free slot at the end, handed out after every slot freed so far and, among slots added this way,
  /// in index order: slots are handed out in the order they would be had the table grown on demand, while
  /// the value can be made ahead.
  std::uint32_t AddFree() {
    const auto index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
    if (free_.capacity() < slots_.size()) free_.reserve(2 * slots_.size());
    free_.insert(free_.begin(), index);
    return index;
  }
  /// Frees a live slot: handles to it go stale.
  void Release(std::uint32_t index) {
    assert(IsLive(index) && "released a slot that is not live");
    Slot& m = slots_[index];
    m.live = false;
    if (++m.generation == 0) m.generation = 1;  // 0 stays the null generation
    free_.push_back(index);
    --live_;
  }

  Handle HandleOf(std::uint32_t index) const { return {index, slots_[index].generation}; }
  std::uint32_t Generation(std::uint32_t index) const { return slots_[index].generation; }
  bool IsLive(std::uint32_t index) const { return index != 0 && index < slots_.size() && slots_[index].live; }
  /// Whether the handle still names a live slot's occupant.
  bool Contains(Handle h) const { return IsLive(h.index) && slots_[h.index].generation == h.generation; }
  bool Contains(std::uint32_t index, std::uint32_t generation) const { return Contains(Handle{index, generation}); }
  /// Contains, for an index known to be one the table has handed out (no range check).
  bool Holds(std::uint32_t index, std::uint32_t generation) const {
    const Slot& slot = slots_[index];
    return slot.live && slot.generation == generation;
  }
  /// The occupant named by the handle, or nullptr when the handle is stale.
  T* Find(Handle h) { return Contains(h) ? &slots_[h.index].value : nullptr; }
  const T* Find(Handle h) const { return Contains(h) ? &slots_[h.index].value : nullptr; }

  T& operator[](std::uint32_t index) { return slots_[index].value; }
  const T& operator[](std::uint32_t index) const { return slots_[index].value; }
  /// One past the highest slot index (slot 0 included).
  std::size_t Size() const { return slots_.size(); }
  std::size_t LiveCount() const { return live_; }
  void Reserve(std::size_t slots) {
    slots_.reserve(slots);
    free_.reserve(slots);
  }

 private:
  // A slot's value and its bookkeeping side by side: a check of a handle and the read that follows it touch
  // the same memory.
  struct Slot {
    T value{};
    std::uint32_t generation = 1;
    bool live = false;
  };

 public:
  /// Walks every slot's value after slot 0, live or not, in slot order.
  template <class S, class V>
  class Iterator {
   public:
    explicit Iterator(S* at) : at_(at) {}
    V& operator*() const { return at_->value; }
    V* operator->() const { return &at_->value; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    S* at_;
  };
  auto begin() { return Iterator<Slot, T>(slots_.data() + 1); }
  auto end() { return Iterator<Slot, T>(slots_.data() + slots_.size()); }
  auto begin() const { return Iterator<const Slot, const T>(slots_.data() + 1); }
  auto end() const { return Iterator<const Slot, const T>(slots_.data() + slots_.size()); }

 private:
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
};

}  // namespace peck
