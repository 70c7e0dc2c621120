#pragma once
// Meshes: triangle lists with bounds, made from primitive shapes or given as vertices and triangles.

#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/assets/Assets.h"

namespace peck {

/// An axis-aligned box, in the mesh's own space (metres).
struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size
  Vector3 Min() const { return center - extents; }
  Vector3 Max() const { return center + extents; }
  Vector3 Size() const { return extents * 2.0f; }
  bool Contains(Vector3 p) const;
  /// The smallest box holding `points` (zero box at the origin when empty).
  static Bounds Of(const std::vector<Vector3>& points);
};

/// A triangle mesh asset. Scene data names meshes by asset name; asset files make them from a primitive
/// (`{primitive: box, size: [x, y, z]}`, `sphere`/`capsule` with radius and height, `plane`, `quad`), list
/// them (`{vertices: [[x, y, z], ...], triangles: [0, 1, 2, ...]}`) or join boxes (`{boxes: [{center: [x, y,
/// z], size: [x, y, z]}, ...]}`). Triangles wind clockwise seen
/// from the front (left-handed, as the engine's axes).
struct Mesh {
  static constexpr std::string_view kAssetKind = "Mesh";
  static bool LoadAsset(Mesh& mesh, const DataNode& node, LoadContext& context);

  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;  // one per vertex
  std::vector<int> triangles;    // three vertex indices per triangle
  Bounds bounds;

  int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
  /// Recomputes `bounds` from the vertices.
  void RecalculateBounds() { bounds = Bounds::Of(vertices); }

  /// A box of the given size centred on the origin (24 vertices, flat normals).
  static Mesh Box(Vector3 size = {1, 1, 1});
  /// A UV sphere centred on the origin.
  static Mesh Sphere(float radius = 0.5f, int segments = 16, int rings = 8);
  /// A capsule along y, centred on the origin; `height` includes both caps.
  static Mesh Capsule(float radius = 0.5f, float height = 2, int segments = 16, int capRings = 4);
  /// A flat square in the xz plane facing up (+y), `size` along x and z.
  static Mesh Plane(Vector2 size = {10, 10});
  /// A square in the xy plane facing -z (towards a camera looking along +z).
  static Mesh Quad(Vector2 size = {1, 1});
};

}  // namespace peck
