#pragma once
// A set of the 32 layers, written in scene data as a list of layer names.

#include <cstdint>
#include <initializer_list>

namespace peck {

struct LayerMask {
  std::uint32_t value = 0;
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  static LayerMask Of(std::initializer_list<int> layers) {
    LayerMask m;
    for (int l : layers) m.value |= 1u << l;
    return m;
  }
  static LayerMask Everything() { return {0xffffffffu}; }
  friend bool operator==(LayerMask, LayerMask) = default;
};

}  // namespace peck
