#pragma once
// What the runner's and the viewer's command lines read alike.

#include <charconv>
#include <cstdint>
#include <string>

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

}  // namespace peck
