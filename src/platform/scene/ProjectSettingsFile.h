#pragma once
// The project-settings file: layer and tag names, layers that do not collide, gravity, the physics step.
//
//   layers: {0: Default, 8: Player, 9: Walls}     # by index 0-31 (or a list in index order)
//   tags: [player, pigeon]                         # "Untagged" is always there
//   ignoreCollisions: [[Player, Walls]]            # pairs of layers that do not collide
//   gravity: [0, -9.81, 0]                         # m/s²
//   fixedTimestep: 0.02                            # seconds of one physics step

#include <string>

#include "platform/DataNode.h"

namespace peck {

class World;

/// Reads the settings file into `world.settings()` and its physics step. All or nothing: on a problem the
/// world keeps what it had and `error` names file, line and key.
bool LoadProjectSettings(const std::string& path, World& world, std::string& error);
/// The same for data already parsed.
bool ApplyProjectSettings(const DataNode& root, const std::string& fileName, World& world, std::string& error);

}  // namespace peck
