/*
 * Replaces the running scene of a world, either at once through LoadScene or spread over frames
 * through LoadSceneAsync. An asynchronous load is a record in loads_ that current_ points to while
 * it runs; each OnEndOfFrame call carries it one stage further, from reading the file, through
 * loading its templates, to the swap. One such load runs at a time, and requests made meanwhile
 * are refused rather than queued. Both routes end in Swap, which builds the new scene before it
 * destroys the old one.
 */
#include "platform/scene/SceneManager.h"

#include <algorithm>
#include <filesystem>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/assets/Assets.h"
#include "platform/scene/DataFile.h"

namespace peck {

namespace {

// A function-local static is set up on first use, so the folder can be changed before any manager
// exists. Managers copy it when they are made, and a later change does not reach them.
std::string& DefaultFolder() {
  static std::string folder = "content";
  return folder;
}

// Names of the templates a scene file places or refers to, for building them ahead of the swap.
void CollectTemplates(const DataNode& node, std::vector<std::string>& out) {
  if (node.IsMap()) {
    // Matches the key wherever it occurs, which covers both placements and {template: Name}
    // references. Each name is kept once, in the order found.
    if (const DataNode* t = node.Find("template"); t && t->IsScalar())
      if (std::find(out.begin(), out.end(), t->scalar) == out.end()) out.push_back(t->scalar);
    for (const auto& [key, value] : node.entries) CollectTemplates(value, out);
  } else if (node.IsSequence()) {
    for (const DataNode& item : node.items) CollectTemplates(item, out);
  }
}

}  // namespace

// loader_ is built from contentFolder_, so that member must be declared first in the class.
SceneManager::SceneManager(World& world)
    : world_(world), contentFolder_(DefaultFolder()), loader_(world, contentFolder_) {}

SceneManager& SceneManager::Get() { return World::Current().Service<SceneManager>(); }

void SceneManager::SetDefaultContentFolder(std::string folder) { DefaultFolder() = std::move(folder); }
const std::string& SceneManager::DefaultContentFolder() { return DefaultFolder(); }

// The scene list is read again on its next use. Templates already stored stay, because they belong
// to the world and not to the loader.
void SceneManager::SetContentFolder(std::string folder) {
  contentFolder_ = std::move(folder);
  loader_ = SceneLoader(world_, contentFolder_);
  scenesLoaded_ = false;
}

bool SceneManager::LoadSceneList(std::string& error) {
  scenesLoaded_ = scenes_.Load(contentFolder_ + "/scenes.yaml", contentFolder_, error);
  return scenesLoaded_;
}

// A failed read leaves scenesLoaded_ false, so each later call tries again and logs again.
const SceneList& SceneManager::Scenes() {
  if (!scenesLoaded_) {
    std::string error;
    if (!LoadSceneList(error)) Debug::LogError("scene list: " + error);
  }
  return scenes_;
}

// Needs a running load, whose file it names. The caller gets a record that is finished from the
// start, and the running load is untouched.
AsyncLoad& SceneManager::Refuse(int buildIndex, std::string file) {
  AsyncLoad& refused = loads_.emplace_back();
  refused.isDone = refused.failed = refused.refused = true;
  refused.buildIndex = buildIndex;
  refused.file = std::move(file);
  refused.error = "scene load of " + refused.file + " refused: " + current_->file + " is still loading";
  Debug::LogWarning(refused.error);
  return refused;
}

// Only records the request; the work begins with the next OnEndOfFrame. Callers and current_ hold
// on to the element, so loads_ must not move its elements as it grows.
AsyncLoad& SceneManager::Start(int buildIndex, std::string file, std::string name) {
  if (current_) return Refuse(buildIndex, std::move(file));
  AsyncLoad& load = loads_.emplace_back();
  load.buildIndex = buildIndex;
  load.file = std::move(file);
  current_ = &load;
  currentName_ = std::move(name);
  stage_ = Stage::Read;
  return load;
}

AsyncLoad& SceneManager::LoadSceneAsync(int buildIndex) {
  const SceneEntry* entry = Scenes().Find(buildIndex);
  if (!entry) {
    if (current_) return Refuse(buildIndex, "build index " + std::to_string(buildIndex));
    AsyncLoad& bad = loads_.emplace_back();
    bad.isDone = bad.failed = true;
    bad.buildIndex = buildIndex;
    bad.error = "no scene with build index " + std::to_string(buildIndex) + " (the scene list has " +
                std::to_string(scenes_.Count()) + ")";
    Debug::Problem(LogLevel::Error, bad.error);
    return bad;
  }
  return Start(buildIndex, entry->path, entry->name);
}

AsyncLoad& SceneManager::LoadSceneAsync(const std::string& file) {
  // A file outside the scene list loads too, with index -1 and its bare name: "scenes/Park.yaml"
  // gives "Park".
  const SceneEntry* entry = Scenes().FindFile(file);
  return Start(entry ? entry->buildIndex : -1, file,
               entry ? entry->name : std::filesystem::path(file).stem().string());
}

// Ends the running load but keeps its record for whoever holds it. Clearing current_ is what lets
// the next request start.
void SceneManager::Fail(std::string error) {
  current_->error = std::move(error);
  current_->failed = current_->isDone = true;
  Debug::Problem(LogLevel::Error, "scene load failed: " + current_->error);
  current_ = nullptr;
  currentData_ = DataNode{};
}

void SceneManager::OnEndOfFrame() {
  if (!current_) return;
  std::string error;
  switch (stage_) {
    case Stage::Read:
      if (!ReadDataFile(current_->file, currentData_, error)) return Fail(error);
      current_->progress = 1.0f / 3.0f;
      stage_ = Stage::Templates;
      return;
    case Stage::Templates: {
      std::vector<std::string> names;
      CollectTemplates(currentData_, names);
      // Only a head start: a name that is no template (a string field called "template") or a bad template
      // is left to the swap, which reports it where it is used.
      for (const std::string& name : names) loader_.Template(name, error);
      current_->progress = 2.0f / 3.0f;
      stage_ = Stage::Swap;
      return;
    }
    case Stage::Swap: {
      // current_ stays set until Swap returns, so a load requested by code that runs inside it is
      // refused; starting one would overwrite the name that Swap holds by reference.
      SceneLoadResult result = Swap(currentData_, current_->file, current_->buildIndex, currentName_);
      if (!result) return Fail(result.error);
      current_->progress = 1;
      current_->isDone = true;
      current_ = nullptr;
      currentData_ = DataNode{};
      return;
    }
  }
}

SceneLoadResult SceneManager::Swap(const DataNode& data, const std::string& file, int buildIndex,
                                   const std::string& name) {
  // The scene being replaced: every root that is neither kept across loads nor a stored template.
  std::vector<Ref<SceneObject>> old;
  // Listed before LoadData adds the new roots, so none of them is included. Refs let the loop
  // below skip a root that is already gone when its turn comes.
  for (SceneObject* r : world_.Roots())
    if (!r->IsPersistent() && !r->IsTemplate()) old.emplace_back(r);
  // Build the new scene dormant first, so a bad file leaves the running scene as it was; then destroy the old
  // scene before the new one wakes, so the new scene's creation calls find only the objects that stay.
  world_.BeginConstruction();
  // LoadData opens and closes its own construction inside this one, and the new objects wait for
  // the outer one to close.
  SceneLoadResult result = loader_.LoadData(data, file);
  if (result)
    for (const Ref<SceneObject>& r : old)
      if (SceneObject* o = r.Get()) world_.DestroyImmediate(*o);
  world_.EndConstruction();
  if (result) {
    activeIndex_ = buildIndex;
    activeName_ = name;
  }
  return result;
}

SceneLoadResult SceneManager::LoadScene(int buildIndex) {
  const SceneEntry* entry = Scenes().Find(buildIndex);
  SceneLoadResult result;
  if (!entry) {
    result.error = "no scene with build index " + std::to_string(buildIndex) + " (the scene list has " +
                   std::to_string(scenes_.Count()) + ")";
  } else if (current_) {
    result.error = "scene load of " + entry->path + " refused: " + current_->file + " is still loading";
  } else {
    DataNode data;
    if (!ReadDataFile(entry->path, data, result.error)) {
      result.error = "scene " + std::to_string(buildIndex) + " (" + entry->name + "): " + result.error;
    } else {
      return Swap(data, entry->path, buildIndex, entry->name);
    }
  }
  // Reached by every failure before Swap, so that error and errors agree; a result from Swap has
  // both filled in already.
  result.errors.push_back(result.error);
  return result;
}

SceneLoadResult SceneManager::LoadScene(const std::string& file) {
  SceneLoadResult result;
  DataNode data;
  if (current_) {
    result.error = "scene load of " + file + " refused: " + current_->file + " is still loading";
  } else if (ReadDataFile(file, data, result.error)) {
    const SceneEntry* entry = Scenes().FindFile(file);
    return Swap(data, file, entry ? entry->buildIndex : -1,
                entry ? entry->name : std::filesystem::path(file).stem().string());
  }
  result.errors.push_back(result.error);
  return result;
}

bool SceneManager::PreloadResources() {
  namespace fs = std::filesystem;
  const std::string folder = contentFolder_ + "/assets";
  std::error_code ec;
  std::vector<std::string> files;
  // Looks at the folder itself and not its subfolders. A missing folder leaves the list empty and
  // is no error.
  if (fs::is_directory(folder, ec))
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
      if (e.is_regular_file() && e.path().extension() == ".yaml" && !AssetLibrary::Get().WasLoaded(e.path().string()))
        files.push_back(e.path().string());
  // Directory order is unspecified, so sorting gives the same load order each time.
  std::sort(files.begin(), files.end());
  std::string error;
  if (!AssetLibrary::Get().LoadFiles(files, error)) {
    Debug::LogError("preload: " + error);
    return false;
  }
  return true;
}

}  // namespace peck
