/*
 * Reads project settings from a data node into working copies and writes them to the world only if
 * no error was collected. Most keys are handled in one pass over the map; collision pairs wait for
 * a second step because they refer to layers by name. Errors do not stop the reading, so the
 * summary can cover several problems at once.
 */
#include "platform/scene/ProjectSettingsFile.h"

#include <algorithm>
#include <array>

#include "platform/UnknownName.h"
#include "platform/World.h"
#include "platform/scene/DataContext.h"
#include "platform/scene/FieldCodec.h"

namespace peck {

namespace {

// Unnamed slots hold empty strings, so an empty name is refused; otherwise it would match the
// first unnamed layer.
int LayerByName(const ProjectSettings& s, const std::string& name) {
  for (int i = 0; i < 32; ++i)
    if (!name.empty() && s.layerNames[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

// Builds a fresh table, so layers the file leaves out lose their names instead of keeping the
// world's. A null node therefore clears all 32.
void ReadLayers(ProjectSettings& s, const DataNode& node, DataContext& c) {
  c.PushPath("layers");
  std::array<std::string, 32> names{};
  auto put = [&](long long index, const DataNode& value) {
    if (index < 0 || index > 31) {
      c.Error(value, "layer indexes are 0-31");
      return;
    }
    std::string name;
    if (!LoadString(name, value, c)) return;
    if (!name.empty())
      for (int i = 0; i < 32; ++i)
        if (names[static_cast<std::size_t>(i)] == name) {
          c.Error(value, "layer name \"" + name + "\" is used twice (also layer " + std::to_string(i) + ")");
          return;
        }
    names[static_cast<std::size_t>(index)] = name;
  };
  if (node.IsSequence()) {
    if (node.items.size() > 32) c.Error(node, "at most 32 layers");
    for (std::size_t i = 0; i < node.items.size() && i < 32; ++i) put(static_cast<long long>(i), node.items[i]);
  } else if (node.IsMap()) {
    for (const auto& [key, value] : node.entries) {
      long long index = -1;
      // Map keys are plain strings, so the key is wrapped in a node to reuse LoadInt. Copying the
      // line number lets an error about the key point at its place in the file.
      DataNode keyNode = DataNode::Scalar(key);
      keyNode.line = value.line;
      if (!LoadInt(index, keyNode, c)) continue;
      put(index, value);
    }
  } else if (!node.IsNull()) {
    c.Error(node, "expected layer names by index: {0: Default, 8: Player} or a list");
  }
  s.layerNames = names;
  c.PopPath();
}

}  // namespace

bool ApplyProjectSettings(const DataNode& root, const std::string& fileName, World& world, std::string& error) {
  DataContext c(fileName);
  ProjectSettings s = world.settings();
  float fixedStep = world.time().fixedDeltaTime;
  if (!root.IsMap() && !root.IsNull()) c.Error(root, "the project settings are a map of layers, tags, ...");
  for (const auto& [key, value] : root.entries) {
    if (key == "layers") {
      ReadLayers(s, value, c);
    } else if (key == "tags") {
      c.PushPath("tags");
      std::vector<std::string> tags;
      if (FieldCodec<std::vector<std::string>>::Load(tags, value, c)) {
        // Untagged is added at the front only when missing: [player] becomes [Untagged, player],
        // while a list that already has it keeps its order.
        if (std::find(tags.begin(), tags.end(), "Untagged") == tags.end()) tags.insert(tags.begin(), "Untagged");
        s.tags = std::move(tags);
      }
      c.PopPath();
    } else if (key == "ignoreCollisions") {
      // Read below, once every layer name is known, so the order of keys does not matter.
    } else if (key == "gravity") {
      c.PushPath("gravity");
      // The result can be ignored because a failure is recorded in c, and that alone prevents the
      // commit below.
      FieldCodec<Vector3>::Load(s.gravity, value, c);
      c.PopPath();
    } else if (key == "fixedTimestep") {
      c.PushPath("fixedTimestep");
      double step = 0;
      if (LoadFloat(step, value, c)) {
        if (step <= 0 || step > 1) c.Error(value, "the physics step is a time in seconds, above 0 and at most 1");
        else fixedStep = static_cast<float>(step);
      }
      c.PopPath();
    } else {
      c.Error(value, UnknownName("setting", key, {"layers", "tags", "ignoreCollisions", "gravity", "fixedTimestep"}));
    }
  }
  if (const DataNode* pairs = root.IsMap() ? root.Find("ignoreCollisions") : nullptr; pairs && !pairs->IsNull()) {
    c.PushPath("ignoreCollisions");
    // The list replaces earlier exclusions: every pair collides again before the listed ones are
    // switched off. If the key is absent or null, the existing matrix stays.
    s.layerCollision.fill(0xffffffffu);
    if (!pairs->IsSequence()) c.Error(*pairs, "expected a list of layer pairs [A, B] that do not collide");
    for (std::size_t i = 0; pairs->IsSequence() && i < pairs->items.size(); ++i) {
      const DataNode& pair = pairs->items[i];
      c.PushPath("[" + std::to_string(i) + "]");
      if (!pair.IsSequence() || pair.items.size() != 2) {
        c.Error(pair, "expected a pair of layer names [A, B]");
      } else {
        int layers[2] = {-1, -1};
        for (int k = 0; k < 2; ++k) {
          const DataNode& n = pair.items[static_cast<std::size_t>(k)];
          // Names are looked up in the working copy, so layers named in this same file count. With
          // Player at 8 and Walls at 9, [Player, Walls] disables collision between 8 and 9.
          layers[k] = n.IsScalar() ? LayerByName(s, n.scalar) : -1;
          if (layers[k] < 0) c.Error(n, "unknown layer \"" + n.scalar + "\"");
        }
        if (layers[0] >= 0 && layers[1] >= 0) s.SetLayerCollision(layers[0], layers[1], false);
      }
      c.PopPath();
    }
    c.PopPath();
  }
  // This check must stay ahead of both assignments to the world, since s may be half filled once
  // an error has occurred.
  if (!c.errors.empty()) {
    error = c.Summary();
    return false;
  }
  world.settings() = s;
  world.time().fixedDeltaTime = fixedStep;
  return true;
}

bool LoadProjectSettings(const std::string& path, World& world, std::string& error) {
  DataNode root;
  if (!ReadDataFile(path, root, error)) return false;
  return ApplyProjectSettings(root, path, world, error);
}

}  // namespace peck
