/*
 * Gathers triangles into flat vertex, index and area arrays that a bake can read directly, and
 * maps area types to names and back. Quads and boxes are split into triangles and go through
 * AddTriangle, while indexed meshes are appended with their indices shifted. Whichever way
 * geometry arrives, three indices and one checked area are added together, so the arrays stay in
 * step.
 */
#include "platform/navigation/NavMeshBuilder.h"

#include <array>
#include <string>

#include "platform/Log.h"

namespace peck {

namespace {
const std::array<std::string_view, 3> kAreaNames{"Walkable", "Not Walkable", "Jump"};
// Filled for every area, so an area number indexes it directly even though the first three names
// come from kAreaNames. Both arrays are static, which keeps the returned string views valid.
const std::array<std::string, kNavAreaCount> kNumberedNames = [] {
  std::array<std::string, kNavAreaCount> names;
  for (int i = 0; i < kNavAreaCount; ++i) names[static_cast<std::size_t>(i)] = "Area " + std::to_string(i);
  return names;
}();
}  // namespace

std::string_view NavAreaName(int area) {
  if (area >= 0 && area < static_cast<int>(kAreaNames.size())) return kAreaNames[static_cast<std::size_t>(area)];
  if (area >= 0 && area < kNavAreaCount) return kNumberedNames[static_cast<std::size_t>(area)];
  return "";
}

// Only the name NavAreaName gives will match: "Area 3" yields 3, but "Area 2" yields -1 because
// that area is called "Jump".
int NavAreaFromName(std::string_view name) {
  for (int i = 0; i < kNavAreaCount; ++i)
    if (NavAreaName(i) == name) return i;
  return -1;
}

std::uint8_t NavMeshBuilder::CheckedArea(int area) {
  if (area < 0 || area >= kNavAreaCount) {
    Debug::LogWarning("Navigation: area type " + std::to_string(area) + " is outside 0.." +
                      std::to_string(kNavAreaCount - 1) + "; baked as Walkable");
    return kNavWalkableArea;
  }
  return static_cast<std::uint8_t>(area);
}

int NavMeshBuilder::AddVertex(Vector3 v) {
  vertices_.push_back(v.x);
  vertices_.push_back(v.y);
  vertices_.push_back(v.z);
  return VertexCount() - 1;
}

// Corners are not shared between triangles; each call appends three new vertices.
void NavMeshBuilder::AddTriangle(Vector3 a, Vector3 b, Vector3 c, int area) {
  const int i = AddVertex(a);
  AddVertex(b);
  AddVertex(c);
  indices_.insert(indices_.end(), {i, i + 1, i + 2});
  areas_.push_back(CheckedArea(area));
}

void NavMeshBuilder::AddMesh(const std::vector<Vector3>& vertices, const std::vector<int>& indices, int area) {
  // Taken before the vertices are appended: with 8 already stored, the mesh's index 2 becomes 10.
  const int base = VertexCount();
  const int count = static_cast<int>(vertices.size());
  for (Vector3 v : vertices) AddVertex(v);
  const std::uint8_t checked = CheckedArea(area);
  // One or two indices left over at the end are ignored, so 7 indices give two triangles.
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const int a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
      Debug::LogError("Navigation: mesh triangle " + std::to_string(t / 3) + " has an index outside its " +
                      std::to_string(count) + " vertices; skipped");
      continue;
    }
    indices_.insert(indices_.end(), {base + a, base + b, base + c});
    areas_.push_back(checked);
  }
}

void NavMeshBuilder::AddQuad(Vector3 center, Vector2 size, int area) {
  const float hx = size.x * 0.5f, hz = size.y * 0.5f;
  const Vector3 p00 = center + Vector3(-hx, 0, -hz), p01 = center + Vector3(-hx, 0, hz);
  const Vector3 p11 = center + Vector3(hx, 0, hz), p10 = center + Vector3(hx, 0, -hz);
  // Both halves run clockwise seen from above: +z then +x here, which makes the normal point up,
  // as the bake needs for walkable ground.
  AddTriangle(p00, p01, p11, area);
  AddTriangle(p00, p11, p10, area);
}

void NavMeshBuilder::AddBox(Vector3 center, Vector3 size, Quaternion rotation, int area) {
  const Vector3 h = size * 0.5f;
  const Vector3 x{h.x, 0, 0}, y{0, h.y, 0}, z{0, 0, h.z};
  // Per face: outward normal n and tangents u, v with u x v = n, so (-u-v, u-v, u+v) faces outward.
  struct Face {
    Vector3 n, u, v;
  };
  // For the top face, z x x = y. The vectors are half extents, so n also leads from the box's
  // centre to the face's centre.
  const Face faces[6] = {{y, z, x}, {-y, x, z}, {x, y, z}, {-x, z, y}, {z, x, y}, {-z, y, x}};
  for (const Face& f : faces) {
    const Vector3 c = center + rotation * f.n;
    const Vector3 u = rotation * f.u, v = rotation * f.v;
    // Going p0, p1, p2 follows 2u and then 2v, so the normal points along n; a rotation keeps this
    // winding.
    const Vector3 p0 = c - u - v, p1 = c + u - v, p2 = c + u + v, p3 = c - u + v;
    AddTriangle(p0, p1, p2, area);
    AddTriangle(p0, p2, p3, area);
  }
}

// All three are emptied together, because the indices refer to the vertices and the areas are
// matched to triangles by position.
void NavMeshBuilder::Clear() {
  vertices_.clear();
  indices_.clear();
  areas_.clear();
}

}  // namespace peck
