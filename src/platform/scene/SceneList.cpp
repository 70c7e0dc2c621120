/*
 * Loads the ordered scene list from a data file and answers lookups by index, name or path.
 * Loading fills a local list and replaces the current one only if no error was collected. Pointers
 * returned by the lookups refer into that list, so a later successful Load invalidates them.
 */
#include "platform/scene/SceneList.h"

#include <filesystem>

#include "platform/scene/DataContext.h"
#include "platform/scene/FieldCodec.h"

namespace peck {

bool SceneList::Load(const std::string& file, const std::string& contentFolder, std::string& error) {
  DataNode root;
  if (!ReadDataFile(file, root, error)) return false;
  DataContext c(file);
  std::vector<SceneEntry> entries;
  const DataNode* scenes = root.IsMap() ? root.Find("scenes") : nullptr;
  if (!scenes || !scenes->IsSequence()) {
    c.Error(scenes ? *scenes : root, "expected \"scenes:\" with a list of {name, file}, in build order");
  } else {
    c.PushPath("scenes");
    for (std::size_t i = 0; i < scenes->items.size(); ++i) {
      const DataNode& item = scenes->items[i];
      c.PushPath("[" + std::to_string(i) + "]");
      const DataNode* name = item.Find("name");
      const DataNode* path = item.Find("file");
      SceneEntry e;
      e.buildIndex = static_cast<int>(i);
      // Exactly two entries are required, so with name and file both found, any extra key is
      // rejected.
      if (!item.IsMap() || !name || !path || item.entries.size() != 2) {
        c.Error(item, "a scene is {name, file}");
      } else if (LoadString(e.name, *name, c) && LoadString(e.file, *path, c)) {
        for (const SceneEntry& other : entries)
          if (other.name == e.name) c.Error(*name, "scene name \"" + e.name + "\" is listed twice");
        const std::filesystem::path p(e.file);
        // An absolute path is kept as written. A relative one is joined and tidied: content with
        // scenes/../A.yaml gives content/A.yaml.
        e.path = p.is_absolute() ? e.file : (std::filesystem::path(contentFolder) / p).lexically_normal().string();
        entries.push_back(std::move(e));
      }
      c.PopPath();
    }
    c.PopPath();
  }
  if (!c.errors.empty()) {
    error = c.Summary();
    return false;
  }
  entries_ = std::move(entries);
  return true;
}

const SceneEntry* SceneList::Find(int buildIndex) const {
  return buildIndex >= 0 && buildIndex < Count() ? &entries_[static_cast<std::size_t>(buildIndex)] : nullptr;
}

const SceneEntry* SceneList::Find(std::string_view name) const {
  for (const SceneEntry& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

// Text is compared first, then the file system is asked whether both paths name the same file.
// Passing ec makes a missing file count as no match instead of throwing.
const SceneEntry* SceneList::FindFile(const std::string& path) const {
  std::error_code ec;
  for (const SceneEntry& e : entries_)
    if (e.path == path || std::filesystem::equivalent(e.path, path, ec)) return &e;
  return nullptr;
}

}  // namespace peck
