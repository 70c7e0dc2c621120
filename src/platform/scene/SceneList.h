#pragma once
// The scene list: build indexes mapped to scene files, from the content folder's scenes.yaml.
//
//   scenes:                      # the build index is the position in the list
//     - {name: Splash, file: scenes/Splash.yaml}
//     - {name: Setup, file: scenes/Setup.yaml}

#include <string>
#include <string_view>
#include <vector>

namespace peck {

/// One scene of the build.
struct SceneEntry {
  int buildIndex = 0;
  std::string name;
  std::string file;  // path as given, relative to the content folder
  std::string path;  // resolved path
};

/// The scenes of the build, by index and by name. A listed file that does not exist is accepted here and
/// reported when that scene is loaded.
class SceneList {
 public:
  /// Reads the list from `file`; relative scene paths resolve against `contentFolder`. All or nothing.
  bool Load(const std::string& file, const std::string& contentFolder, std::string& error);
  const SceneEntry* Find(int buildIndex) const;
  const SceneEntry* Find(std::string_view name) const;
  /// The entry whose resolved path is `path`, or nullptr (a scene loaded from outside the list).
  const SceneEntry* FindFile(const std::string& path) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  const std::vector<SceneEntry>& Entries() const { return entries_; }

 private:
  std::vector<SceneEntry> entries_;
};

}  // namespace peck
