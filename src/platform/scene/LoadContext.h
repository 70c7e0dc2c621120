#pragma once
// What the scene loader offers a field while it reads one: error reports, deferred references, names.

#include <functional>
#include <string>
#include <string_view>

#include "platform/Object.h"

namespace peck {

class ComponentType;
struct DataNode;

class LoadContext {
 public:
  virtual ~LoadContext() = default;
  /// Reports bad data at a node; the load fails as a whole.
  virtual void Error(const DataNode& at, std::string message) = 0;
  /// Resolves a reference once every object of the file exists. `expected` is the component type wanted,
  /// nullptr for a scene object; `assign` receives the target's id.
  virtual void Refer(const DataNode& at, const ComponentType* expected, std::function<void(ObjectId)> assign) = 0;
  /// Index of a named layer, or -1.
  virtual int LayerIndex(std::string_view name) const = 0;
  /// An asset of the given kind by name, or nullptr (the caller reports).
  virtual const void* FindAsset(std::string_view kind, std::string_view name) const = 0;
  /// Element path pieces for messages ("Player/Head/GyroData.zTreshold").
  virtual void PushPath(std::string_view piece) = 0;
  virtual void PopPath() = 0;
};

}  // namespace peck
