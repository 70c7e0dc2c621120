/*
 * Turns YAML text into a tree of `DataNode`s that carry source positions. `ReadDataFile` loads the
 * bytes and hands them to `ParseDataText`, which lets yaml-cpp parse them and then has `Converter`
 * copy the result node by node. Conversion stops at the first problem, and failures come back as
 * false with a message, so `out` may be partly filled by then.
 */
#include "platform/scene/DataFile.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace peck {

namespace {

std::string DepthMessage() {
  return "maps and lists nested more than " + std::to_string(kMaxDataDepth) + " levels deep (the most scene data may nest)";
}

struct Converter {
  const std::string& fileName;
  std::string error;

  bool Fail(const YAML::Mark& mark, const std::string& message) {
    // Keeps the first message, the one nearest the cause.
    if (error.empty())
      error = fileName + ":" + std::to_string(mark.line + 1) + ":" + std::to_string(mark.column + 1) + ": " + message;
    return false;
  }

  bool Convert(const YAML::Node& in, DataNode& out, int depth = 0) {
    const YAML::Mark mark = in.Mark();
    // yaml-cpp counts from 0 and marks an unknown position as -1, so after adding 1 a value of 0
    // means unknown.
    out.line = mark.line + 1;
    out.column = mark.column + 1;
    // The root is depth 0, so a list or map at depth 200 passes and one at 201 fails. Scalars are
    // not limited.
    if (depth > kMaxDataDepth && (in.IsSequence() || in.IsMap())) return Fail(mark, DepthMessage());
    switch (in.Type()) {
      case YAML::NodeType::Undefined:
      case YAML::NodeType::Null:
        out.kind = DataNode::Kind::Null;
        return true;
      case YAML::NodeType::Scalar:
        out.kind = DataNode::Kind::Scalar;
        out.scalar = in.Scalar();
        // yaml-cpp tags plain scalars "?" and quoted ones "!": a quoted value is always a string.
        out.quoted = in.Tag() == "!";
        return true;
      case YAML::NodeType::Sequence:
        out.kind = DataNode::Kind::Sequence;
        out.items.resize(in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
          if (!Convert(in[i], out.items[i], depth + 1)) return false;
        return true;
      case YAML::NodeType::Map:
        out.kind = DataNode::Kind::Map;
        out.entries.reserve(in.size());
        for (auto it = in.begin(); it != in.end(); ++it) {
          if (!it->first.IsScalar()) return Fail(it->first.Mark(), "map keys must be plain names");
          const std::string& key = it->first.Scalar();
          for (const auto& [k, v] : out.entries)
            if (k == key)
              return Fail(it->first.Mark(), "duplicate key \"" + key + "\" (first at line " +
                                                std::to_string(v.line) + ")");
          // The entry is added before its value is converted, so the value is built in place and
          // not copied.
          out.entries.emplace_back(key, DataNode{});
          if (!Convert(it->second, out.entries.back().second, depth + 1)) return false;
          // An empty value has no position of its own in yaml-cpp: use its key's.
          if (out.entries.back().second.IsNull() && out.entries.back().second.line == 0) {
            out.entries.back().second.line = it->first.Mark().line + 1;
            out.entries.back().second.column = it->first.Mark().column + 1;
          }
        }
        return true;
    }
    return true;
  }
};

}  // namespace

bool ParseDataText(std::string_view text, const std::string& fileName, DataNode& out, std::string& error) {
  // Clears what an earlier parse left, since conversion fills only the fields its node kind needs.
  out = DataNode{};
  YAML::Node root;
  try {
    // The `DeepRecursion` handler has to come before the one for `YAML::Exception`, its base
    // class, or it would never be reached.
    root = YAML::Load(std::string(text));
  } catch (const YAML::DeepRecursion& e) {
    // The reader's own recursion guard fires far below the point where it reports it; the file is too deep.
    error = fileName + ":" + std::to_string(e.mark.line + 1) + ":" + std::to_string(e.mark.column + 1) + ": " +
            DepthMessage();
    return false;
  } catch (const YAML::Exception& e) {
    error = fileName + ":" + std::to_string(e.mark.line + 1) + ":" + std::to_string(e.mark.column + 1) +
            ": malformed YAML: " + e.msg;
    return false;
  }
  Converter converter{fileName, {}};
  if (!converter.Convert(root, out)) {
    error = converter.error;
    return false;
  }
  if (out.line <= 0) out.line = 1;
  return true;
}

bool ReadDataFile(const std::string& path, DataNode& out, std::string& error) {
  std::error_code ec;
  // Checked first because opening a folder as a stream can succeed on some systems. With `ec` the
  // call does not throw, and a missing path falls through to the open below.
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": is a folder, not a data file";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot open the file (missing or unreadable)";
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    error = path + ": cannot read the file";
    return false;
  }
  return ParseDataText(text.str(), path, out, error);
}

std::string DataLocation(const std::string& fileName, const DataNode& at) {
  std::string s = fileName;
  if (at.line > 0) {
    s += ":" + std::to_string(at.line);
    if (at.column > 0) s += ":" + std::to_string(at.column);
  }
  return s + ": ";
}

}  // namespace peck
