#pragma once
// Reading scene-data files (YAML) into data nodes that keep the line and column of every value.

#include <string>
#include <string_view>

#include "platform/DataNode.h"

namespace peck {

/// Deepest nesting of maps and lists a data file may have (a scene object's children sit two levels below
/// it, so objects nest at most about half as deep).
inline constexpr int kMaxDataDepth = 200;

/// Parses YAML text into `out`. On failure returns false and sets `error` to one line:
/// "file:line:column: message". Duplicate keys in a map are errors too.
bool ParseDataText(std::string_view text, const std::string& fileName, DataNode& out, std::string& error);

/// Reads and parses a file; a missing or unreadable file is an error naming it.
bool ReadDataFile(const std::string& path, DataNode& out, std::string& error);

/// "file:line:column: " (line and column left out when unknown), the prefix of every data error.
std::string DataLocation(const std::string& fileName, const DataNode& at);

}  // namespace peck
