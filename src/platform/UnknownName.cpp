/*
 * Builds the message for a name that was not found. UnknownName writes the text and appends the
 * result of DidYouMean, which wraps the candidate picked by NearestName; when none is close, the
 * message simply ends without a suggestion.
 */
#include "platform/UnknownName.h"

#include <algorithm>
#include <cctype>

namespace peck {

std::string NearestName(std::string_view name, const std::vector<std::string_view>& candidates) {
  // Edit distance, case-insensitive; only suggest a name that is reasonably close.
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  std::string_view best;
  std::size_t bestDistance = static_cast<std::size_t>(-1);
  // One row of the edit-distance table, reused for all candidates: after pass i, row[j] is the
  // number of edits between the first i letters of name and the first j of the candidate.
  std::vector<std::size_t> row;
  for (std::string_view c : candidates) {
    row.resize(c.size() + 1);
    for (std::size_t j = 0; j <= c.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= name.size(); ++i) {
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= c.size(); ++j) {
        // Saved before it is overwritten, as the next column needs it as its diagonal.
        const std::size_t above = row[j];
        const std::size_t cost = lower(name[i - 1]) == lower(c[j - 1]) ? 0 : 1;
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
        diagonal = above;
      }
    }
    // Strictly less, so the earliest candidate wins a tie.
    if (row[c.size()] < bestDistance) {
      bestDistance = row[c.size()];
      best = c;
    }
  }
  // Two edits are accepted for short names, half the length for longer ones: 5 for a name of 10
  // letters.
  if (best.empty() || bestDistance > std::max<std::size_t>(2, name.size() / 2)) return {};
  return std::string(best);
}

std::string DidYouMean(std::string_view name, const std::vector<std::string_view>& candidates) {
  const std::string near = NearestName(name, candidates);
  return near.empty() ? "" : " (did you mean \"" + near + "\"?)";
}

std::string UnknownName(std::string_view kind, std::string_view name, const std::vector<std::string_view>& candidates,
                        std::string_view owner) {
  std::string message = "unknown " + std::string(kind) + " \"" + std::string(name) + "\"";
  if (!owner.empty()) message += " of " + std::string(owner);
  return message + DidYouMean(name, candidates);
}

}  // namespace peck
