/*
 * Makes scene-data nodes in code and looks up map entries. Each factory sets the kind and the
 * members that belong to it, leaving line and column at 0.
 */
#include "platform/DataNode.h"

namespace peck {

// Out of line: the members hold DataNode itself, complete only here.
DataNode::DataNode() = default;
DataNode::DataNode(const DataNode&) = default;
DataNode::DataNode(DataNode&&) noexcept = default;
DataNode& DataNode::operator=(const DataNode&) = default;
DataNode& DataNode::operator=(DataNode&&) noexcept = default;
DataNode::~DataNode() = default;

const DataNode* DataNode::Find(std::string_view key) const {
  // A linear scan in file order, so the first of two equal keys wins; a node without entries gives
  // nullptr.
  for (const auto& [k, v] : entries)
    if (k == key) return &v;
  return nullptr;
}

DataNode DataNode::Scalar(std::string text, bool quoted) {
  DataNode n;
  n.kind = Kind::Scalar;
  n.scalar = std::move(text);
  n.quoted = quoted;
  return n;
}

DataNode DataNode::Sequence(std::vector<DataNode> items) {
  DataNode n;
  n.kind = Kind::Sequence;
  n.items = std::move(items);
  return n;
}

DataNode DataNode::Map(std::vector<std::pair<std::string, DataNode>> entries) {
  DataNode n;
  n.kind = Kind::Map;
  n.entries = std::move(entries);
  return n;
}

}  // namespace peck
