#pragma once
// The parsed form of scene data: scalars, sequences and maps, each with the line it came from.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace peck {

/// One node of a scene-data file. Scalars keep their text; the field that reads a node decides its type.
struct DataNode {
  enum class Kind { Null, Scalar, Sequence, Map };
  Kind kind = Kind::Null;
  std::string scalar;                                      // Scalar
  bool quoted = false;                                     // Scalar written in quotes (always a string)
  std::vector<DataNode> items;                             // Sequence
  std::vector<std::pair<std::string, DataNode>> entries;   // Map, in file order
  int line = 0;                                            // 1-based; 0 when made in code
  int column = 0;

  bool IsNull() const { return kind == Kind::Null; }
  bool IsScalar() const { return kind == Kind::Scalar; }
  bool IsSequence() const { return kind == Kind::Sequence; }
  bool IsMap() const { return kind == Kind::Map; }
  /// The entry of a map by key, or nullptr.
  const DataNode* Find(std::string_view key) const;

  static DataNode Scalar(std::string text, bool quoted = false);
  static DataNode Sequence(std::vector<DataNode> items);
  static DataNode Map(std::vector<std::pair<std::string, DataNode>> entries);

  DataNode();
  DataNode(const DataNode&);
  DataNode(DataNode&&) noexcept;
  DataNode& operator=(const DataNode&);
  DataNode& operator=(DataNode&&) noexcept;
  ~DataNode();
};

}  // namespace peck
