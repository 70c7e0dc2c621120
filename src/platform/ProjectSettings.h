#pragma once
// Project-wide settings of a world: layer and tag names, which layers collide, gravity, the physics step.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace peck {

/// Loaded from the project-settings file of the content folder (or set in code by tests).
struct ProjectSettings {
  std::array<std::string, 32> layerNames{"Default"};
  std::vector<std::string> tags{"Untagged"};
  /// Row i: bit j set when layer i collides with layer j (kept symmetric by SetLayerCollision).
  std::array<std::uint32_t, 32> layerCollision = AllCollide();
  Vector3 gravity{0, -9.81f, 0};

  void SetLayerCollision(int a, int b, bool collide) {
    const std::uint32_t ba = 1u << b, bb = 1u << a;
    layerCollision[static_cast<std::size_t>(a)] = collide ? (layerCollision[static_cast<std::size_t>(a)] | ba)
                                                          : (layerCollision[static_cast<std::size_t>(a)] & ~ba);
    layerCollision[static_cast<std::size_t>(b)] = collide ? (layerCollision[static_cast<std::size_t>(b)] | bb)
                                                          : (layerCollision[static_cast<std::size_t>(b)] & ~bb);
  }
  bool LayersCollide(int a, int b) const { return (layerCollision[static_cast<std::size_t>(a)] >> b) & 1u; }

 private:
  static std::array<std::uint32_t, 32> AllCollide() {
    std::array<std::uint32_t, 32> rows{};
    rows.fill(0xffffffffu);
    return rows;
  }
};

}  // namespace peck
