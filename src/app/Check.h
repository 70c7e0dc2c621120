#pragma once
// `peck --check`: every scene of the scene list and every template loaded once, every problem reported.

#include <string>
#include <vector>

namespace peck {

/// What a content check found: one line per problem, "file:line:column: message" (or "file: message" when
/// the problem has no place in the file), and what was loaded.
struct CheckReport {
  std::vector<std::string> problems;
  int scenes = 0;     ///< scene files that loaded
  int templates = 0;  ///< template files that loaded
};

/// Loads the settings, the assets, the scene list, each listed scene (each in a world of its own, as a
/// fresh run would) and each file of templates/, and lists every problem. A scene the list names without a
/// file is a problem at its line of the list.
CheckReport CheckContent(const std::string& contentFolder);

}  // namespace peck
