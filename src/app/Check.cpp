#include "app/Check.h"

#include <algorithm>
#include <filesystem>

#include "platform/DataNode.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneList.h"
#include "platform/scene/SceneLoader.h"

namespace peck {

CheckReport CheckContent(const std::string& contentFolder) {
  CheckReport report;
  const std::string settingsFile = contentFolder + "/settings.yaml";
  std::string error;
  {
    World world;
    if (!LoadProjectSettings(settingsFile, world, error)) {
      // Every other file is read against the settings' layers and tags: nothing else can be checked.
      report.problems.push_back(error);
      return report;
    }
  }
  if (!AssetLibrary::Get().LoadFolder(contentFolder + "/assets", error)) report.problems.push_back(error);

  // A fresh world for each file, with the project's settings, as a run that loads it would have.
  auto freshWorld = [&](auto&& use) {
    World world;
    std::string ignored;
    LoadProjectSettings(settingsFile, world, ignored);
    SceneLoader loader(world, contentFolder);
    use(loader);
  };

  const std::string listFile = contentFolder + "/scenes.yaml";
  SceneList list;
  if (!list.Load(listFile, contentFolder, error)) {
    report.problems.push_back(error);
  } else {
    DataNode listData;  // read again for the line of each entry
    ReadDataFile(listFile, listData, error);
    const DataNode* items = listData.IsMap() ? listData.Find("scenes") : nullptr;
    for (const SceneEntry& entry : list.Entries()) {
      if (!std::filesystem::is_regular_file(entry.path)) {
        const std::size_t i = static_cast<std::size_t>(entry.buildIndex);
        const DataNode* at = items && i < items->items.size() ? &items->items[i] : nullptr;
        report.problems.push_back((at ? DataLocation(listFile, *at) : listFile + ": ") + "scene " +
                                  std::to_string(entry.buildIndex) + " \"" + entry.name + "\" has no file " +
                                  entry.file);
        continue;
      }
      freshWorld([&](SceneLoader& loader) {
        if (const SceneLoadResult result = loader.LoadFile(entry.path); !result)
          report.problems.push_back(result.error);
        else
          ++report.scenes;
      });
    }
  }

  std::vector<std::filesystem::path> templates;
  std::error_code ec;
  for (const auto& file : std::filesystem::directory_iterator(contentFolder + "/templates", ec))
    if (file.is_regular_file() && file.path().extension() == ".yaml") templates.push_back(file.path());
  if (ec) report.problems.push_back(contentFolder + "/templates: " + ec.message());
  std::sort(templates.begin(), templates.end());
  for (const std::filesystem::path& file : templates) {
    freshWorld([&](SceneLoader& loader) {
      std::string problem;
      if (loader.Template(file.stem().string(), problem))
        ++report.templates;
      else
        report.problems.push_back(problem);
    });
  }
  // A broken template fails every scene that places it with the same message: it is one problem.
  std::vector<std::string> distinct;
  for (std::string& problem : report.problems)
    if (std::find(distinct.begin(), distinct.end(), problem) == distinct.end()) distinct.push_back(std::move(problem));
  report.problems = std::move(distinct);
  return report;
}

}  // namespace peck
