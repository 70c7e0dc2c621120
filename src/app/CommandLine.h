#pragma once
// What the runner's and the viewer's command lines read alike.

#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace peck {

/// A seed as digits only: a sign, a fraction or an out-of-range value is refused rather than wrapped round.
/// `out` is left as it was on a refusal.
inline bool ParseSeed(const std::string& text, std::uint64_t& out) {
  if (text.empty() || text.size() > 20 || text[0] == '+') return false;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

/// Level numbers from 1 to 99, comma-separated ("1,2,3,4,5"; one may come more than once). An empty list, an
/// empty item, a sign or anything but digits is refused; `out` is left as it was on a refusal.
inline bool ParseLevelList(const std::string& text, std::vector<int>& out) {
  std::vector<int> levels;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = text.find(',', at);
    const std::size_t end = comma == std::string::npos ? text.size() : comma;
    int level = 0;
    const auto [stop, ec] = std::from_chars(text.data() + at, text.data() + end, level);
    if (end == at || text[at] == '+' || ec != std::errc{} || stop != text.data() + end || level < 1 || level > 99)
      return false;
    levels.push_back(level);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  out = std::move(levels);
  return true;
}

}  // namespace peck
