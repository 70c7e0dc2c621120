#pragma once
// A service's list of the components it updates each frame: adding and removing may happen while the
// list is walked (a component switched off by an event its update fired), and walking allocates nothing.

#include <algorithm>
#include <vector>

namespace peck {

/// Components a service updates, in the order they started to run.
template <class T>
class ComponentList {
 public:
  /// Adds a component; a no-op when it is listed already. The list grows in big steps (room for 64 at
  /// first, then double), so that pooled copies switched on in play rarely meet a full list.
  void Add(T* component) {
    if (std::find(items_.begin(), items_.end(), component) != items_.end()) return;
    if (items_.size() == items_.capacity()) items_.reserve(std::max<std::size_t>(kFirstRoom, 2 * items_.capacity()));
    items_.push_back(component);
  }
  /// Removes a component. During a walk its slot is only cleared; the walk compacts the list at its end.
  void Remove(T* component) {
    auto it = std::find(items_.begin(), items_.end(), component);
    if (it == items_.end()) return;
    if (walking_) {
      *it = nullptr;
      dirty_ = true;
    } else {
      items_.erase(it);
    }
  }
  /// Calls `f` on each listed component. Components added during the walk wait for the next one.
  template <class F>
  void ForEach(F&& f) {
    walking_ = true;
    const std::size_t count = items_.size();
    for (std::size_t i = 0; i < count; ++i)
      if (T* c = items_[i]) f(*c);
    walking_ = false;
    if (dirty_) {
      items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
      dirty_ = false;
    }
  }
  /// Counts a component that exists, switched on or not (from its attach moment), and keeps room for every
  /// one counted, so that switching them on later never grows the list. `Uncount` when it is destroyed.
  void Count() {
    ++counted_;
    if (items_.capacity() < counted_) items_.reserve(std::max(counted_, 2 * items_.capacity()));
  }
  void Uncount() {
    if (counted_ > 0) --counted_;
  }
  const std::vector<T*>& Items() const { return items_; }
  std::size_t Size() const { return items_.size(); }

 private:
  static constexpr std::size_t kFirstRoom = 64;
  std::vector<T*> items_;
  std::size_t counted_ = 0;
  bool walking_ = false;
  bool dirty_ = false;
};

}  // namespace peck
