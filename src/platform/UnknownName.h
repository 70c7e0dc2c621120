#pragma once
// Messages for names that are not known: "unknown field "zTrehsold" of GyroData (did you mean "zTreshold"?)".

#include <string>
#include <string_view>
#include <vector>

namespace peck {

/// The candidate nearest to `name` (case-insensitive edit distance), or "" when none is reasonably close.
std::string NearestName(std::string_view name, const std::vector<std::string_view>& candidates);

/// ` (did you mean "..."?)` naming the nearest candidate, or "" when none is close.
std::string DidYouMean(std::string_view name, const std::vector<std::string_view>& candidates);

/// `unknown KIND "NAME"`, then ` of OWNER` when an owner is given, then the nearest candidate as
/// ` (did you mean "..."?)` when one is close.
std::string UnknownName(std::string_view kind, std::string_view name, const std::vector<std::string_view>& candidates,
                        std::string_view owner = {});

}  // namespace peck
