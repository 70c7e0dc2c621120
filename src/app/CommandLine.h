#pragma once
// What the runner's and the viewer's command lines read alike.

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <cstdio>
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

/// Reads the command line into `app`'s options. Returns -1 to go on, or the exit code: 0 after printing the
/// help, 2 after a one-line reason on standard error that names `program`.
inline int ParseCommandLine(CLI::App& app, int argc, char** argv, const char* program) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s (see --help)\n", program, e.what());
    return 2;
  }
  return -1;
}

/// The frame rate and the seed, read alike by both programs: false after a one-line reason naming `program`.
inline bool CheckFps(float fps, float most, const char* program) {
  if (fps >= 1 && fps <= most) return true;
  std::fprintf(stderr, "%s: --fps must be a number of frames per second from 1 to %g, not %g\n", program,
               static_cast<double>(most), static_cast<double>(fps));
  return false;
}

inline bool CheckSeed(const std::string& text, std::uint64_t& out, const char* program) {
  if (ParseSeed(text, out)) return true;
  std::fprintf(stderr, "%s: --seed must be a whole number from 0 to 18446744073709551615, not %s\n", program,
               text.c_str());
  return false;
}

}  // namespace peck
