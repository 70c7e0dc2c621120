#pragma once
// A load context for tests that read single fields: assets come from the library, the last error is kept,
// references and layers are not resolved.

#include <string>

#include "platform/Registry.h"
#include "platform/assets/Assets.h"

namespace peck::test {

struct AssetLoadContext : LoadContext {
  std::string error;
  void Error(const DataNode&, std::string message) override { error = std::move(message); }
  void Refer(const DataNode&, const ComponentType*, std::function<void(ObjectId)>) override {}
  int LayerIndex(std::string_view) const override { return -1; }
  const void* FindAsset(std::string_view kind, std::string_view name) const override {
    return AssetLibrary::Get().FindRaw(kind, name);
  }
  void PushPath(std::string_view) override {}
  void PopPath() override {}
};

}  // namespace peck::test
