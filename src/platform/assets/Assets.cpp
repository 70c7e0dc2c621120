/*
 * Reads asset files into a library of assets found by kind and name. LoadFiles first indexes every
 * entry of all files, then loads them through an AssetLoadContext, which loads an entry early when
 * another asset refers to it. Results are staged and move into the library only if no error was
 * reported, so a failed load leaves the library as it was. Replaced assets are kept until Clear,
 * because raw pointers to them may still be held.
 */
#include "platform/assets/Assets.h"

#include <algorithm>
#include <filesystem>

#include "platform/UnknownName.h"
#include "platform/World.h"
#include "platform/scene/DataFile.h"

namespace peck {

AssetLibrary& AssetLibrary::Get() {
  static AssetLibrary library;
  return library;
}

// A static inside the function is made on first use, so kinds can be registered during static
// initialization in any order.
std::unordered_map<std::string, AssetLibrary::Kind>& AssetLibrary::Kinds() {
  static std::unordered_map<std::string, Kind> kinds;
  return kinds;
}

namespace {

// The newline keeps kind and name apart, so "ab" with "c" and "a" with "bc" give different keys.
// Names splits at the first one, so a kind must not contain a newline.
std::string Key(std::string_view kind, std::string_view name) {
  std::string key(kind);
  key += '\n';
  key += name;
  return key;
}

// One asset entry of a file, loaded on first need so that assets may name each other in any order.
struct Pending {
  // Points into the caller's file list, as `node` points into the parsed trees; entries are valid
  // only during one LoadFiles call.
  const std::string* file = nullptr;
  std::string kind;
  std::string name;
  const DataNode* node = nullptr;
  // Loading marks an entry whose loader is still running; meeting it again means a cycle.
  enum class State { Waiting, Loading, Done, Failed } state = State::Waiting;
};

class AssetLoadContext final : public LoadContext {
 public:
  AssetLoadContext(const AssetLibrary& library, std::unordered_map<std::string, Pending>& pending)
      : library_(library), pending_(pending) {}

  // Joins the path with dots, except before an index: "AnimatorController", "pigeon", "states[0]"
  // gives AnimatorController.pigeon.states[0], while a piece that starts with '[' is attached
  // directly.
  void Error(const DataNode& at, std::string message) override {
    std::string path;
    for (const std::string& piece : path_) {
      if (!path.empty() && piece.front() != '[') path += '.';
      path += piece;
    }
    errors.push_back(DataLocation(*file_, at) + path + (path.empty() ? "" : ": ") + message);
  }
  void Refer(const DataNode& at, const ComponentType*, std::function<void(ObjectId)>) override {
    Error(at, "assets cannot refer to scene objects");
  }
  // Assets can be loaded without a current world; every layer name is then unknown and gives -1.
  int LayerIndex(std::string_view name) const override {
    const World* world = World::CurrentOrNull();
    return world ? world->LayerIndex(name) : -1;
  }
  // Looks in this load's finished assets, then its waiting entries, then the library, so a
  // reloaded asset is preferred to the one it replaces. An entry that failed gives null and does
  // not fall back to an older asset in the library.
  const void* FindAsset(std::string_view kind, std::string_view name) const override {
    const std::string key = Key(kind, name);
    if (auto it = staged.find(key); it != staged.end()) return it->second.get();
    if (auto it = pending_.find(key); it != pending_.end()) {
      if (it->second.state == Pending::State::Loading) {
        errors.push_back(DataLocation(*it->second.file, *it->second.node) + std::string(kind) + "." + std::string(name) + ": asset names itself through a cycle");
        return nullptr;
      }
      if (it->second.state == Pending::State::Waiting) {
        const_cast<AssetLoadContext*>(this)->LoadEntry(it->second);
        if (auto s = staged.find(key); s != staged.end()) return s->second.get();
      }
      if (it->second.state == Pending::State::Failed) return nullptr;
    }
    return library_.FindRaw(kind, name);
  }
  void PushPath(std::string_view piece) override { path_.emplace_back(piece); }
  void PopPath() override { path_.pop_back(); }

  // Re-entrant: the loader called here may come back through FindAsset for another entry. The
  // state must be Loading before that call, or a cycle would recurse without end.
  void LoadEntry(Pending& entry) {
    // Loading one asset may load another (of another file) first: keep this one's place aside.
    const std::string* savedFile = file_;
    std::vector<std::string> savedPath;
    savedPath.swap(path_);
    file_ = entry.file;
    path_ = {entry.kind, entry.name};
    entry.state = Pending::State::Loading;
    // A loader may report an error and still return an asset, so success also requires that the
    // count has not grown. Errors of a nested load count too, which makes the referring asset fail
    // as well.
    const std::size_t errorsBefore = errors.size();
    const AssetLibrary::Kind& kind = AssetLibrary::Kinds().at(entry.kind);
    std::shared_ptr<void> asset = kind.load(entry.name, *entry.node, *this);
    if (asset && errors.size() == errorsBefore) {
      staged[Key(entry.kind, entry.name)] = std::move(asset);
      entry.state = Pending::State::Done;
    } else {
      // Gives every failure at least one message; LoadFiles judges success by the error list
      // alone.
      if (errors.size() == errorsBefore) Error(*entry.node, "could not load this " + entry.kind);
      entry.state = Pending::State::Failed;
    }
    file_ = savedFile;
    path_.swap(savedPath);
  }

  mutable std::vector<std::string> errors;
  std::unordered_map<std::string, std::shared_ptr<void>> staged;

 private:
  const AssetLibrary& library_;
  std::unordered_map<std::string, Pending>& pending_;
  const std::string* file_ = nullptr;
  std::vector<std::string> path_;
};

}  // namespace

// Problems with a file's structure return at once, while errors inside assets are collected over
// all entries before the load is given up.
bool AssetLibrary::LoadFiles(const std::vector<std::string>& files, std::string& error) {
  // Sized once and never grown, because the pending entries keep pointers to nodes inside these
  // trees.
  std::vector<DataNode> roots(files.size());
  std::unordered_map<std::string, Pending> pending;
  // The map has no useful order, so this keeps the order of files and entries. Its pointers stay
  // valid because unordered_map does not move elements when it grows.
  std::vector<Pending*> order;
  for (std::size_t f = 0; f < files.size(); ++f) {
    if (!ReadDataFile(files[f], roots[f], error)) return false;
    const DataNode& root = roots[f];
    if (root.IsNull()) continue;
    if (!root.IsMap()) {
      error = DataLocation(files[f], root) + "an asset file is a map from asset kind to assets by name";
      return false;
    }
    for (const auto& [kindName, assets] : root.entries) {
      if (!Kinds().count(kindName)) {
        std::vector<std::string_view> names;
        for (const auto& [n, k] : Kinds()) names.push_back(n);
        std::sort(names.begin(), names.end());
        error = DataLocation(files[f], assets) + UnknownName("asset kind", kindName, names);
        return false;
      }
      if (assets.IsNull()) continue;
      if (!assets.IsMap()) {
        error = DataLocation(files[f], assets) + kindName + ": expected a map of assets by name";
        return false;
      }
      for (const auto& [name, node] : assets.entries) {
        const std::string key = Key(kindName, name);
        if (auto it = pending.find(key); it != pending.end()) {
          error = DataLocation(files[f], node) + kindName + "." + name + ": asset defined twice (also in " +
                  *it->second.file + " line " + std::to_string(it->second.node->line) + ")";
          return false;
        }
        Pending& p = pending[key];
        p.file = &files[f];
        p.kind = kindName;
        p.name = name;
        p.node = &node;
        order.push_back(&p);
      }
    }
  }
  AssetLoadContext context(*this, pending);
  // Entries already loaded because another asset needed them are no longer Waiting and are passed
  // over.
  for (Pending* p : order)
    if (p->state == Pending::State::Waiting) context.LoadEntry(*p);
  // Shows the first error and counts the rest: three errors end in "(and 2 more)".
  if (!context.errors.empty()) {
    error = context.errors.front();
    if (context.errors.size() > 1) error += " (and " + std::to_string(context.errors.size() - 1) + " more)";
    return false;
  }
  // Nothing can fail the load from here on, so the staged assets take their places.
  for (auto& [key, asset] : context.staged) {
    std::shared_ptr<void>& slot = assets_[key];
    if (slot) retired_.push_back(std::move(slot));  // fields may still point at the one replaced
    slot = std::move(asset);
  }
  for (const std::string& f : files)
    if (!WasLoaded(f)) loadedFiles_.push_back(f);
  return true;
}

// Takes only regular files directly in the folder whose extension is exactly .yaml; subfolders are
// not entered.
bool AssetLibrary::LoadFolder(const std::string& folder, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error = folder + ": no such asset folder";
    return false;
  }
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".yaml") files.push_back(e.path().string());
  // If the folder cannot be opened, the iterator starts at its end and the loop does not run, so
  // the error is tested after it.
  if (ec) {
    error = folder + ": cannot list the folder: " + ec.message();
    return false;
  }
  // Directory order is unspecified; sorting makes the load order and the first error reported
  // repeatable.
  std::sort(files.begin(), files.end());
  return LoadFiles(files, error);
}

bool AssetLibrary::WasLoaded(const std::string& file) const {
  return std::find(loadedFiles_.begin(), loadedFiles_.end(), file) != loadedFiles_.end();
}

void* AssetLibrary::FindRaw(std::string_view kind, std::string_view name) const {
  auto it = assets_.find(Key(kind, name));
  return it == assets_.end() ? nullptr : it->second.get();
}

void AssetLibrary::AddRaw(std::string_view kind, std::string name, std::shared_ptr<void> asset) {
  std::shared_ptr<void>& slot = assets_[Key(kind, name)];
  if (slot) retired_.push_back(std::move(slot));  // fields may still point at the one replaced
  slot = std::move(asset);
}

// The returned views point into the library's own keys, so they must not be used after Clear.
std::vector<std::string_view> AssetLibrary::Names(std::string_view kind) const {
  std::vector<std::string_view> names;
  for (const auto& [key, asset] : assets_) {
    const std::size_t cut = key.find('\n');
    if (std::string_view(key).substr(0, cut) == kind) names.push_back(std::string_view(key).substr(cut + 1));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Also lets go of the replaced assets, so pointers obtained from the library must no longer be in
// use.
void AssetLibrary::Clear() {
  assets_.clear();
  retired_.clear();
  loadedFiles_.clear();
}

}  // namespace peck
