/*
 * Maps desktop key names to bit positions in a KeySet and back, with a name's place in one table
 * serving as its index.
 */
#include "platform/devices/DeviceFrame.h"

#include <array>

namespace peck {
namespace {

constexpr std::array<std::string_view, 63> kKeyNames = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "space", "escape", "return", "tab", "backspace", "left", "right", "up", "down",
    "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
// Each index must fit in a KeySet; the 63 names use bits 0 to 62 of 64.
static_assert(kKeyNames.size() <= static_cast<std::size_t>(kKeyCount));

}  // namespace

// The match is exact, so "A" or "Space" gives -1.
int KeyIndex(std::string_view name) {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i)
    if (kKeyNames[i] == name) return static_cast<int>(i);
  return -1;
}

std::string_view KeyName(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kKeyNames.size()) return {};
  return kKeyNames[static_cast<std::size_t>(index)];
}

}  // namespace peck
