#pragma once
// A load context for plain data files (project settings, the scene list): collects located messages.

#include <string>
#include <vector>

#include "platform/scene/LoadContext.h"
#include "platform/scene/DataFile.h"

namespace peck {

/// Messages read "file:line:column: path: message"; the file holds no references and no assets.
class DataContext final : public LoadContext {
 public:
  explicit DataContext(std::string fileName) : fileName_(std::move(fileName)) {}

  void Error(const DataNode& at, std::string message) override {
    std::string path;
    for (const std::string& piece : path_) {
      if (!path.empty() && piece.front() != '[') path += '.';
      path += piece;
    }
    errors.push_back(DataLocation(fileName_, at) + path + (path.empty() ? "" : ": ") + message);
  }
  void Refer(const DataNode& at, const ComponentType*, std::function<void(ObjectId)>) override {
    Error(at, "this file cannot refer to scene objects");
  }
  int LayerIndex(std::string_view) const override { return -1; }
  const void* FindAsset(std::string_view, std::string_view) const override { return nullptr; }
  void PushPath(std::string_view piece) override { path_.emplace_back(piece); }
  void PopPath() override { path_.pop_back(); }

  /// The first message (with a count of the rest), or "" when there were none.
  std::string Summary() const {
    if (errors.empty()) return {};
    std::string s = errors.front();
    if (errors.size() > 1) s += " (and " + std::to_string(errors.size() - 1) + " more)";
    return s;
  }

  std::vector<std::string> errors;

 private:
  std::string fileName_;
  std::vector<std::string> path_;
};

}  // namespace peck
