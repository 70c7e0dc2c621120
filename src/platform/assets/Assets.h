#pragma once
// Assets by name: each kind (mesh, material, curve, audio clip, animation clip, controller, ...) is a C++ type
// that names its kind and reads itself from scene data. Scene data refers to assets by name; fields hold
// `const T*` (or `T*` for assets that are shared and mutable, like materials) that live as long as the library.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/DataNode.h"
#include "platform/scene/FieldCodec.h"

namespace peck {

/// An asset kind is a type with `static constexpr std::string_view kAssetKind` and
/// `static bool LoadAsset(T& asset, const DataNode& node, LoadContext& context)`.
template <class T>
concept AssetType = requires(T& a, const DataNode& n, LoadContext& c) {
  { T::kAssetKind } -> std::convertible_to<std::string_view>;
  { T::LoadAsset(a, n, c) } -> std::same_as<bool>;
};

/// The assets of a run, by kind and name. Loaded from the asset files of the content folder; code may add
/// assets too (tests, synthesised clips).
class AssetLibrary {
 public:
  /// The process-wide library. Assets are immutable data shared by every world, except materials, which
  /// scene code may change as shared materials (own copies are made by renderers).
  static AssetLibrary& Get();

  template <AssetType T>
  T* Find(std::string_view name) const {
    return static_cast<T*>(FindRaw(T::kAssetKind, name));
  }
  /// Adds (or replaces) an asset made in code.
  template <AssetType T>
  T& Add(std::string name, T asset) {
    auto owned = std::make_shared<T>(std::move(asset));
    T& ref = *owned;
    if constexpr (requires { ref.name = name; })
      if (ref.name.empty()) ref.name = name;
    AddRaw(T::kAssetKind, std::move(name), std::shared_ptr<void>(owned, &ref));
    return ref;
  }

  /// Loader of one kind, registered by the kind's type (see PECK_ASSET_KIND).
  struct Kind {
    std::string name;
    /// Reads the asset called `name`; nullptr on failure. Kinds with a `name` member get their key there.
    std::function<std::shared_ptr<void>(const std::string& name, const DataNode&, LoadContext&)> load;
  };
  template <AssetType T>
  static void RegisterKind() {
    Kinds()[std::string(T::kAssetKind)] =
        Kind{std::string(T::kAssetKind), [](const std::string& name, const DataNode& n, LoadContext& c) {
               auto asset = std::make_shared<T>();
               if constexpr (requires { asset->name = name; }) asset->name = name;
               if (!T::LoadAsset(*asset, n, c)) return std::shared_ptr<void>();
               return std::shared_ptr<void>(asset, asset.get());
             }};
  }
  static std::unordered_map<std::string, Kind>& Kinds();

  /// Loads asset files: each is a map from kind name to a map of assets by name. Assets may name assets of
  /// any of the files, in any order. All or nothing: on any error nothing is added and `error` names the file,
  /// line and asset ("assets.yaml:12:5: Mesh.Crate.size: expected [x, y, z]"). Reloading a name replaces it.
  bool LoadFiles(const std::vector<std::string>& files, std::string& error);
  /// Loads every *.yaml file of a folder, in name order (see LoadFiles). A missing folder is an error.
  bool LoadFolder(const std::string& folder, std::string& error);
  /// Files loaded so far by LoadFiles/LoadFolder, for the preload to skip.
  bool WasLoaded(const std::string& file) const;

  void* FindRaw(std::string_view kind, std::string_view name) const;
  void AddRaw(std::string_view kind, std::string name, std::shared_ptr<void> asset);
  /// Names of the assets of a kind, for "did you mean" messages.
  std::vector<std::string_view> Names(std::string_view kind) const;
  /// Forgets every asset (tests); pointers to them dangle afterwards.
  void Clear();

 private:
  std::unordered_map<std::string, std::shared_ptr<void>> assets_;  // key: kind + '\n' + name
  std::vector<std::shared_ptr<void>> retired_;  // replaced assets, kept alive for fields that point at them
  std::vector<std::string> loadedFiles_;
};

/// Asset pointers in fields are written in scene data as the asset's name.
template <AssetType T>
struct FieldCodec<T*> {
  static std::string TypeName() { return std::string(T::kAssetKind); }
  static bool Load(T*& v, const DataNode& n, LoadContext& c) {
    v = nullptr;
    if (n.IsNull()) return true;
    if (!n.IsScalar()) {
      c.Error(n, "expected the name of a " + std::string(T::kAssetKind));
      return false;
    }
    v = static_cast<T*>(const_cast<void*>(c.FindAsset(T::kAssetKind, n.scalar)));
    if (!v) {
      c.Error(n, "unknown " + std::string(T::kAssetKind) + " \"" + n.scalar + "\"");
      return false;
    }
    return true;
  }
  static void Remap(T*&, const RefRemap&) {}
};
template <AssetType T>
struct FieldCodec<const T*> {
  static std::string TypeName() { return FieldCodec<T*>::TypeName(); }
  static bool Load(const T*& v, const DataNode& n, LoadContext& c) {
    T* p = nullptr;
    const bool ok = FieldCodec<T*>::Load(p, n, c);
    v = p;
    return ok;
  }
  static void Remap(const T*&, const RefRemap&) {}
};

}  // namespace peck

/// Registers an asset kind's loader: `PECK_ASSET_KIND(AudioClip);` in the kind's source file.
#define PECK_ASSET_KIND(T)                                      \
  static const bool peckAssetKind_##T = [] {                    \
    ::peck::AssetLibrary::RegisterKind<T>();                    \
    return true;                                                \
  }()
