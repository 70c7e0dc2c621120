#pragma once
// Input of a walkable-surface bake: a soup of triangles, each with an area type, and the measurements of
// the agents that will walk the surface.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace peck {

/// Number of area types. Each polygon of the surface carries one; an area mask selects areas by bit
/// (bit `1 << area`), so only the low 16 bits of a mask mean anything.
inline constexpr int kNavAreaCount = 16;
/// Area mask that selects every area.
inline constexpr int kNavAllAreas = -1;
/// The ordinary walkable area (mask bit 1).
inline constexpr int kNavWalkableArea = 0;
/// Geometry of this area is cut out of the surface: it blocks like any geometry but nothing stands on it.
inline constexpr int kNavNotWalkableArea = 1;
/// Walkable, meant for places agents should prefer to avoid (give it a higher cost).
inline constexpr int kNavJumpArea = 2;

/// Name of an area type ("Walkable", "Not Walkable", "Jump", "Area 3" ...).
std::string_view NavAreaName(int area);
/// Area type by its name, or -1.
int NavAreaFromName(std::string_view name);

/// Measurements of one bake. Lengths in metres, angles in degrees.
struct NavMeshBuildSettings {
  /// Agents keep this far from walls and ledges (the surface is shrunk by it).
  float agentRadius = 0.5f;
  /// Places with less head room than this are not walkable.
  float agentHeight = 2.0f;
  /// Highest step an agent walks up.
  float agentClimb = 0.4f;
  /// Steepest walkable slope.
  float agentSlope = 45.0f;
  /// Horizontal voxel size; 0 picks half the agent radius (at most 0.3 m).
  float cellSize = 0;
  /// Vertical voxel size; 0 picks half the cell size.
  float cellHeight = 0;
  /// Isolated walkable pieces smaller than this (square metres) are dropped.
  float minRegionArea = 1.0f;
  /// Pieces smaller than this are merged into neighbours when possible (square metres).
  float mergeRegionArea = 10.0f;
};

/// Collects the triangles a surface is baked from. Front faces wind clockwise seen from the front
/// (the engine's left-handed convention), so an upward-facing floor triangle winds clockwise seen from above;
/// back faces never become walkable.
class NavMeshBuilder {
 public:
  /// Adds one triangle of area type `area` (0 to kNavAreaCount - 1).
  void AddTriangle(Vector3 a, Vector3 b, Vector3 c, int area = kNavWalkableArea);
  /// Adds an indexed mesh given in world coordinates (three indices per triangle).
  void AddMesh(const std::vector<Vector3>& vertices, const std::vector<int>& indices, int area = kNavWalkableArea);
  /// Adds a horizontal rectangle facing up, `size.x` by `size.y` metres along world x and z, centred on `center`.
  void AddQuad(Vector3 center, Vector2 size, int area = kNavWalkableArea);
  /// Adds the six outward faces of a box of full extents `size`, centred on `center`, turned by `rotation`.
  void AddBox(Vector3 center, Vector3 size, Quaternion rotation = Quaternion::Identity(),
              int area = kNavWalkableArea);
  void Clear();

  const std::vector<float>& Vertices() const { return vertices_; }
  const std::vector<int>& Indices() const { return indices_; }
  /// One area type per triangle.
  const std::vector<std::uint8_t>& Areas() const { return areas_; }
  int TriangleCount() const { return static_cast<int>(areas_.size()); }
  int VertexCount() const { return static_cast<int>(vertices_.size() / 3); }

 private:
  int AddVertex(Vector3 v);
  static std::uint8_t CheckedArea(int area);

  std::vector<float> vertices_;  // x, y, z per vertex
  std::vector<int> indices_;
  std::vector<std::uint8_t> areas_;
};

}  // namespace peck
