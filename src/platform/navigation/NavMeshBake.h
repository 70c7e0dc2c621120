#pragma once
// Private to the navigation service: turns a triangle soup into a Detour navigation mesh.

#include <string>

#include "platform/navigation/NavMeshBuilder.h"

class dtNavMesh;

namespace peck::navdetail {

/// What one bake produced.
struct BakeOutput {
  dtNavMesh* mesh = nullptr;  // owned by the caller (dtFreeNavMesh); nullptr on failure
  std::string error;          // why it failed
  int polygons = 0;
  float cellSize = 0, cellHeight = 0;
};

/// Voxelises the triangles, builds regions, contours and polygons, and makes a single-tile mesh whose
/// polygons carry their area type and the flag bit 1 << area.
BakeOutput BakeNavMesh(const NavMeshBuilder& geometry, const NavMeshBuildSettings& settings);

}  // namespace peck::navdetail
